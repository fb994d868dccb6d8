// SPDX-License-Identifier: MIT
// The sound transfer's progress bar, its value kept within its range.
#include "progressbar.h"

#include <algorithm>

namespace audio {

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    QProgressBar::setValue(0);
}

void ProgressBar::setValue(int value)
{
    QProgressBar::setValue(std::clamp(value, minimum(), maximum()));
}

} // namespace audio
