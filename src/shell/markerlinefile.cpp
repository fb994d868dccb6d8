// SPDX-License-Identifier: MIT
// The marker-line file: reading it, adding and removing lines, writing it atomically.
#include "markerlinefile.h"

#include "movie/savefile.h"
#include "movie/xmldocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <cmath>

namespace shell {

namespace {

// Keeps a book's marker lines in memory as pages of coordinate texts, and turns them to and from
// the movie's XML. load replaces memory with the file's contents and settles m_writable, which
// save obeys; add and remove change memory alone. A caller therefore loads, changes and then
// saves, or lines written by someone else in between are lost. Coordinates stay text, and become
// numbers only to check a command or compare two lines.
Q_LOGGING_CATEGORY(lcMarker, "ebook.shell.markerlines")

// The element children of a node, white space between them left out.
std::vector<const movie::XmlDocument::Node *> elements(const movie::XmlDocument::Node &node)
{
    std::vector<const movie::XmlDocument::Node *> out;
    for (const auto &child : node.children) {
        if (child->kind == movie::XmlDocument::Node::Element)
            out.push_back(child.get());
    }
    return out;
}

QString textOf(const movie::XmlDocument::Node &node)
{
    QString text;
    for (const auto &child : node.children) {
        if (child->kind == movie::XmlDocument::Node::Text)
            text += child->value;
    }
    return text.trimmed();
}

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return n;
}

} // namespace

// Compares as numbers where both sides parse, so "104" equals "104.0", and as text otherwise. The
// ends are not interchangeable: the same line drawn from its other end does not match.
bool MarkerLineFile::Line::sameAs(const Line &other) const
{
    const QString mine[] = {x1, y1, x2, y2};
    const QString theirs[] = {other.x1, other.y1, other.x2, other.y2};
    for (int i = 0; i < 4; ++i) {
        const auto a = number(mine[i]), b = number(theirs[i]);
        if (a && b ? *a != *b : mine[i] != theirs[i])
            return false;
    }
    return true;
}

MarkerLineFile::MarkerLineFile(const QString &path)
    : m_path(path)
{ }

QString MarkerLineFile::pathFor(const QString &directory, const QString &bookId)
{
    return QDir(directory).filePath(QStringLiteral("m_") + bookId + QStringLiteral(".xml"));
}

std::optional<MarkerLineFile::Command> MarkerLineFile::parseCommand(const QString &args)
{
    static const QRegularExpression pageName(QStringLiteral("^page[0-9]{1,4}$"));
    const QStringList parts = args.split(QLatin1Char(','));
    if (parts.size() != 5 || !pageName.match(parts.at(0)).hasMatch())
        return std::nullopt;
    // split keeps empty fields, so "page12,104,,260,233.5" still has five parts and is turned down
    // here, at its empty third one.
    for (int i = 1; i < 5; ++i) {
        if (!number(parts.at(i)))
            return std::nullopt;
    }
    return Command {parts.at(0), {parts.at(1), parts.at(2), parts.at(3), parts.at(4)}};
}

int MarkerLineFile::lineCount() const
{
    int n = 0;
    for (const Page &page : m_pages)
        n += int(page.lines.size());
    return n;
}

bool MarkerLineFile::load()
{
    m_pages.clear();
    // Each load starts writable again, so an earlier failure to open does not last. A missing file
    // counts as an empty one and succeeds.
    m_writable = true;
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcMarker) << "marker lines" << m_path
                            << "cannot be opened:" << file.errorString();
        m_writable = false;
        return false;
    }
    movie::XmlDocument doc;
    QString error;
    // The size is checked first and the read is capped as well, so a file that grows in between is
    // not taken into memory whole.
    const bool parsed = file.size() <= movie::XmlDocument::maximumSize
        && doc.parse(file.read(movie::XmlDocument::maximumSize + 1), &error);
    // Closed before moveAside below, since Windows does not normally rename a file that is held
    // open.
    file.close();
    // Well-formed XML with another root gets an error here, and so goes the same way as a broken
    // file.
    if (parsed && doc.root()->name != QLatin1String("Paint_Data"))
        error = QStringLiteral("not a marker-line file");
    if (parsed && error.isEmpty()) {
        for (const auto *pageNode : elements(*doc.root())) {
            Page page {pageNode->attribute(QStringLiteral("Name")).value_or(QString()), {}};
            for (const auto *lineNode : elements(*pageNode)) {
                // Values are taken by position and their element names are not checked. Fewer than
                // four drops the line; extra ones are ignored.
                const auto values = elements(*lineNode);
                if (values.size() < 4)
                    continue;
                page.lines.append({textOf(*values[0]), textOf(*values[1]), textOf(*values[2]),
                                   textOf(*values[3])});
            }
            // Pages left without lines are dropped, so the next save no longer writes them.
            if (!page.lines.isEmpty())
                m_pages.append(page);
        }
        return true;
    }
    // Never write over what we cannot read: keep it aside for the reader.
    if (const QString aside = movie::moveAside(m_path); !aside.isEmpty()) {
        qCWarning(lcMarker) << "marker lines" << m_path << "are unreadable (" << error
                            << "), kept as" << aside;
    } else {
        qCWarning(lcMarker) << "marker lines" << m_path << "are unreadable and stay in place";
        m_writable = false;
    }
    // After a successful move m_writable is still true: the lines are empty, and the next save
    // starts a new file at the same path.
    return false;
}

void MarkerLineFile::add(const Command &command)
{
    for (Page &page : m_pages) {
        if (page.name == command.page) {
            // Repeats are not looked for; a line reported twice is stored twice, and remove takes
            // away one of them.
            page.lines.append(command.line);
            return;
        }
    }
    m_pages.append({command.page, {command.line}});
}

bool MarkerLineFile::remove(const Command &command)
{
    for (int p = 0; p < m_pages.size(); ++p) {
        Page &page = m_pages[p];
        // load does not merge pages of the same name, so the search goes on past the first one.
        if (page.name != command.page)
            continue;
        for (int i = 0; i < page.lines.size(); ++i) {
            if (!page.lines.at(i).sameAs(command.line))
                continue;
            page.lines.removeAt(i);
            // This ends the life of the reference page, which is why the function returns at once.
            if (page.lines.isEmpty())
                m_pages.removeAt(p);
            return true;
        }
    }
    return false;
}

QByteArray MarkerLineFile::toXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(false);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Paint_Data"));
    for (const Page &page : m_pages) {
        xml.writeStartElement(QStringLiteral("Pages"));
        xml.writeAttribute(QStringLiteral("Name"), page.name);
        for (const Line &line : page.lines) {
            xml.writeStartElement(QStringLiteral("XYData"));
            // load reads these four back by position, so their order must stay as it is.
            xml.writeTextElement(QStringLiteral("Last_X"), line.x1);
            xml.writeTextElement(QStringLiteral("Last_Y"), line.y1);
            xml.writeTextElement(QStringLiteral("Current_X"), line.x2);
            xml.writeTextElement(QStringLiteral("Current_Y"), line.y2);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer ends the document with a line break; the movie would count
    // it as a node.
    while (out.endsWith('\n'))
        out.chop(1);
    return out;
}

bool MarkerLineFile::save(QString *error) const
{
    auto fail = [&](const QString &why) {
        qCWarning(lcMarker) << "cannot write marker lines" << m_path << ":" << why;
        if (error)
            *error = why;
        return false;
    };
    // m_writable is false when load found a file it could neither read nor move aside; writing now
    // would replace its contents with memory's.
    if (!m_writable)
        return fail(QStringLiteral("the file in place could not be read"));
    const QString directory = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(directory))
        return fail(QStringLiteral("the folder cannot be made"));
    // A folder, for example, may stand at this path.
    if (QFile::exists(m_path) && !QFileInfo(m_path).isFile())
        return fail(QStringLiteral("it is not a file"));
    QString why;
    if (!movie::saveFileAtomically(m_path, toXml(), &why))
        return fail(why);
    return true;
}

} // namespace shell
