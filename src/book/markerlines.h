// SPDX-License-Identifier: MIT
// The root's side of marker lines: the pen and eraser mode and the lines saved in the XML file.
#pragma once

#include "movie/value.h"
#include "movie/xmldocument.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace movie {
class Clip;
} // namespace movie

namespace book {

class BookRoot;

// The root's side of marker lines: the mode with its pen and eraser, and
// the saved lines (`paintXML`) read from the file named by `XMLFile`.
class MarkerLines
{
public:
    // A saved line: start x, start y, end x, end y, as the file holds them.
    using Line = std::array<movie::Value, 4>;
    struct Page
    {
        std::optional<QString> name;
        std::vector<Line> lines;
    };

    explicit MarkerLines(BookRoot &root);

    // Attaches `pen` and `eraser` (hidden) and the Ctrl key listener; once,
    // at start-up.
    void attachCursors();

    bool isOn() const;
    // The labels.
    void paintLine();
    void noPaintLine();
    void updateXML();

    // The wait for `XMLFile`, started each time root frame 1 is entered.
    void keepWaitingForResponse();
    void VariableReturned(const movie::Value &value);
    void loadPaintData();

    // The turn and single-page buttons of the spread, and those of the single
    // view, are off while the mode is on.
    void enableSpreadButtons(bool enabled);
    void enableSingleButtons(movie::Clip &view, bool enabled);

    // The saved lines of a page clip, in file order.
    std::vector<Line> savedLinesOf(const QString &pageName) const;
    const std::vector<Page> &paintXML() const { return m_paintXML; }
    bool isWaiting() const { return m_intervalID != 0; }

private:
    enum class Following { None, Pen, Eraser };
    void follow(Following which);
    void keyDown();
    void keyUp();
    bool loadXML();
    void buildPaintData();

    BookRoot &m_root;
    movie::XmlDocument m_loadXML;
    std::vector<Page> m_paintXML;
    bool m_paintDataLoaded = false;
    int m_intervalID = 0;
    Following m_following = Following::None;
};

} // namespace book
