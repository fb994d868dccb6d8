// SPDX-License-Identifier: MIT
// The command-line print: its options, a silent player and the book's print labels into a PDF.
#include "printtofile.h"

#include "bookconfig.h"
#include "movie/keycodes.h"
#include "movie/player.h"
#include "movie/printjob.h"
#include "movie/sound.h"

#include <QCommandLineParser>
#include <QFile>
#include <QPrinter>
#include <QResource>
#include <QTemporaryDir>
#include <cstdio>

namespace shell {

namespace {

// Prints the book into a PDF in a single pass without a window. run() checks the options, unpacks
// the movie into a temporary folder, loads it into a muted player, sets the print variables and
// calls the matching label. The movie then asks the factory for a FileJob, which draws on the PDF
// printer and leaves its result in two locals of run(), and these decide the exit code. The option
// names here carry no dashes, as the parser expects, while isRequested() looks for the dashed form
// itself.
const QString printTo = QStringLiteral("print-to");
const QString current = QStringLiteral("current");
const QString pages = QStringLiteral("pages");
const QString chapter = QStringLiteral("chapter");
const QString cover = QStringLiteral("cover");

// Nothing is heard while printing.
class NoSound : public movie::SoundOutput
{
public:
    void play(const QString &, int) override { }
    void setVolume(int) override { }
};

// Remembers what the job came to once the movie has let it go.
class FileJob : public movie::PagedPrintJob
{
public:
    // The job keeps references, so both variables must outlive it; the movie owns the job and
    // run() cannot ask it for results afterwards.
    FileJob(QPrinter &printer, int &sheets, bool &sent)
        : PagedPrintJob(printer)
        , m_sheets(sheets)
        , m_sent(sent)
    { }
    // Records the outcome whether or not sending worked. If the movie never sends a job, the
    // variables keep their starting values, false and 0, and run() returns NotWritten.
    bool send() override
    {
        m_sent = PagedPrintJob::send();
        m_sheets = pageCount();
        return m_sent;
    }

private:
    int &m_sheets;
    bool &m_sent;
};

void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

// Works on the raw arguments, so it can be called before an application object exists. Both
// "--print-to FILE" and "--print-to=FILE" match, while "--print-tofile" does not.
bool PrintToFile::isRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--print-to" || arg.startsWith("--print-to="))
            return true;
    }
    return false;
}

// The same test on a string list; mid(1) skips the program name and gives an empty list when there
// is nothing after it.
bool PrintToFile::isRequested(const QStringList &arguments)
{
    for (const QString &arg : arguments.mid(1)) {
        if (arg == QLatin1String("--print-to") || arg.startsWith(QLatin1String("--print-to=")))
            return true;
    }
    return false;
}

QString PrintToFile::usage()
{
    return QStringLiteral(
        "Usage: ebook --print-to FILE.pdf (--current | --pages LIST | --chapter N) [--cover]\n"
        "  --current      the first spread of the book\n"
        "  --pages LIST   pages and ranges, such as \"3-6, 10\"\n"
        "  --chapter N    a chapter, counted from 0\n"
        "  --cover        the cover sheet after the spreads");
}

// The options are checked in full before anything is unpacked, so a usage error leaves no file
// behind. Failures after that point return NotWritten.
int PrintToFile::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption({printTo, QString(), QStringLiteral("FILE")});
    parser.addOption({current, QString()});
    parser.addOption({pages, QString(), QStringLiteral("LIST")});
    parser.addOption({chapter, QString(), QStringLiteral("N")});
    parser.addOption({cover, QString()});
    const auto usageError = [](const QString &why) {
        printError(why);
        printError(usage());
        return UsageError;
    };
    // parse() only returns false on an error, where process() would print its own message and end
    // the program, bypassing the exit codes here.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("Unexpected argument: ")
                          + parser.positionalArguments().constFirst());
    const QString file = parser.value(printTo);
    // Catches "--print-to=" with nothing after the sign, which the parser accepts as an empty
    // value.
    if (file.isEmpty())
        return usageError(QStringLiteral("--print-to needs a file name."));
    // Exactly one kind must be given: "--pages 3 --cover" counts 1 and passes, "--current
    // --chapter 2" counts 2, and "--cover" alone counts 0.
    const int kinds
        = int(parser.isSet(current)) + int(parser.isSet(pages)) + int(parser.isSet(chapter));
    if (kinds != 1)
        return usageError(QStringLiteral("Give one of --current, --pages and --chapter."));
    // isSet() does not tell repeats apart and value() returns the last one, so "--pages 1 --pages
    // 5" would otherwise print page 5 only.
    for (const QString &name : {printTo, pages, chapter}) {
        if (parser.values(name).size() > 1)
            return usageError(QStringLiteral("--%1 is given more than once.").arg(name));
    }

    // The book's movie, out of the program into a folder of this run only:
    // a book the reader has open keeps its own copy and its stores untouched.
    QTemporaryDir work;
    const QResource resource(QStringLiteral(":/CUSTOM/101"));
    if (!work.isValid() || !resource.isValid()) {
        printError(QStringLiteral("The book's movie cannot be read."));
        return NotWritten;
    }
    const QString moviePath = work.filePath(QStringLiteral("book.hsm"));
    {
        const QByteArray bytes = resource.uncompressedData();
        QFile out(moviePath);
        // write() may only fill a buffer, so a full disk can first show at flush(). The
        // surrounding block closes the file before the player opens it.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
            printError(QStringLiteral("The book's movie cannot be written out: ")
                       + out.errorString());
            return NotWritten;
        }
    }

    // Declared after the temporary folder and so destroyed before it, which lets go of the movie
    // and its stores before the folder is removed.
    movie::Player player;
    player.setSoundOutput(std::make_unique<NoSound>());
    player.setStoreDirectory(work.filePath(QStringLiteral("stores")));
    // Connected before loading, so an error the movie reports while it loads is printed too.
    QObject::connect(&player, &movie::Player::command,
                     [](const QString &command, const QString &args) {
                         if (command == QLatin1String("showError"))
                             printError(args);
                     });
    QString error;
    if (!player.loadMovie(moviePath, 0, &error)) {
        printError(QStringLiteral("The book's movie cannot be played: ") + error);
        return NotWritten;
    }

    QPrinter printer(QPrinter::HighResolution);
    // Set explicitly, so a file name without the .pdf ending still gives a PDF and no real printer
    // is involved.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Replaces the resolution that the HighResolution mode chose: ten inches of paper are now 3000
    // device pixels.
    printer.setResolution(300);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QString::fromUtf8(bookconfig::bookTitle));
    printer.setCreator(QString::fromUtf8(bookconfig::bookTitle));
    int sheets = 0;
    bool sent = false;
    player.setPrintJobFactory([&] { return std::make_unique<FileJob>(printer, sheets, sent); });

    // The variables have to be in place before callLabel() runs the label.
    player.setVariable(QStringLiteral("coverPrint"),
                       parser.isSet(cover) ? QStringLiteral("1") : QStringLiteral("0"));
    QString label;
    if (parser.isSet(current)) {
        // The reader's key opens the front cover onto the first spread.
        player.keyPress(movie::keycode::Right);
        player.keyRelease(movie::keycode::Right);
        player.step(16);
        label = QStringLiteral("printCurrent");
    } else if (parser.isSet(pages)) {
        player.setVariable(QStringLiteral("pagePrint"), parser.value(pages));
        label = QStringLiteral("printPages");
    } else {
        player.setVariable(QStringLiteral("chapterPrint"), parser.value(chapter));
        label = QStringLiteral("printChapter");
    }
    if (!player.callLabel(QStringLiteral("/"), label)) {
        printError(QStringLiteral("The book cannot print."));
        return NotWritten;
    }
    // Read only after callLabel() has returned. The file is looked for only when there are sheets:
    // a sent job with 4 sheets and no file fails here, while one with 0 sheets passes on to its
    // own message below.
    if (!sent || (sheets > 0 && !QFile::exists(file))) {
        printError(QStringLiteral("%1 cannot be written.").arg(file));
        return NotWritten;
    }
    if (sheets == 0) {
        printError(QStringLiteral("Nothing to print: %1 is not written.").arg(file));
        return NotWritten;
    }
    return Written;
}

} // namespace shell
