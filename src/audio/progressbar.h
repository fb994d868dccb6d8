// SPDX-License-Identifier: MIT
// The sound transfer's progress bar: a range and a value within it, no text.
#pragma once

#include <QProgressBar>

namespace audio {

// The common-controls progress bar: a range and a value within it, no text.
class ProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    int Min() const { return minimum(); }
    void setMin(int value) { setMinimum(value); }
    int Max() const { return maximum(); }
    void setMax(int value) { setMaximum(value); }
    int Value() const { return value(); }
    // Kept within Min and Max.
    void setValue(int value);
};

} // namespace audio
