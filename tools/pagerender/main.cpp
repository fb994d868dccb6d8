// SPDX-License-Identifier: MIT
// pagerender: makes the sample book's movie assets at build time.
//
//   pagerender --source content/book --output <dir> --book-id B19980712007 --title 星河札記
//
// Writes pages/, covers/, stage/, sounds/, movie.json and book.qrc into the
// output folder. Any page whose text does not fit, or that paints into the
// page-number strip, stops the build with a message and a non-zero exit.

#include "bookfonts.h"
#include "booksource.h"
#include "bookstyle.h"
#include "coverpainter.h"
#include "figurepainter.h"
#include "iconpainter.h"
#include "moviewriter.h"
#include "pagecomposer.h"
#include "pagepainter.h"
#include "rustlesound.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QtConcurrent>

#include <cstdio>
#include <functional>

using namespace pagerender;

namespace {

// Drives the whole build from the command line to the finished assets. Arguments are checked, the
// book is read and its pages are composed one step after another, and the first failure ends the
// run through fail() with exit code 1. Painting and saving then run as parallel jobs, which
// collect their errors in a shared list instead of stopping, so one run reports them together. The
// movie description is written last, and only when that list is empty.
int fail(const QString &message)
{
    std::fprintf(stderr, "pagerender: error: %s\n", qPrintable(message));
    return 1;
}

// The program draws the numbers of pages 1 to 48 in the bottom strip: it must be bare paper.
bool stripIsBare(const QImage &image)
{
    // The cut to a whole row rounds up the strip, so a row partly inside it is checked too.
    const int top = int((style::pageSize.height() - style::pageNumberStrip) * style::imageScale);
    const QRgb paper = style::paper.rgb();
    for (int y = top; y < image.height(); ++y) {
        // Reading rows this way requires an image with 32 bits per pixel.
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque on both sides, so only the colour is compared. The match
            // is exact: one pixel a single step off the paper colour fails the page.
            if ((row[x] | 0xff000000) != (paper | 0xff000000))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which chooses its platform when constructed.
    // Offscreen lets the tool run without a display; a value already set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pagerender"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Typesets and paints the sample book's movie assets."));
    parser.addHelpOption();
    const QCommandLineOption sourceOption(
        QStringLiteral("source"), QStringLiteral("Book source folder."), QStringLiteral("dir"));
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          QStringLiteral("Output folder."), QStringLiteral("dir"));
    const QCommandLineOption idOption(QStringLiteral("book-id"), QStringLiteral("Book identifier."),
                                      QStringLiteral("id"));
    const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("Book title."),
                                         QStringLiteral("title"));
    const QCommandLineOption pagesOption(QStringLiteral("pages"),
                                         QStringLiteral("Number of pages."), QStringLiteral("n"),
                                         QStringLiteral("50"));
    const QCommandLineOption reportOption(QStringLiteral("report"),
                                          QStringLiteral("Print how full each page is."));
    const QCommandLineOption iconOption(QStringLiteral("icon"),
                                        QStringLiteral("Also write the program's icon (PNG)."),
                                        QStringLiteral("file"));
    parser.addOptions(
        {sourceOption, outputOption, idOption, titleOption, pagesOption, reportOption, iconOption});
    // Prints and exits by itself on --help or an option it does not know.
    parser.process(app);

    // Testing for an empty value catches both an option left out and one given as an empty string.
    for (const QCommandLineOption &required : {sourceOption, outputOption, idOption, titleOption}) {
        if (parser.value(required).isEmpty())
            return fail(QStringLiteral("--%1 is required").arg(required.names().constFirst()));
    }
    bool countOk = false;
    const int pageCount = parser.value(pagesOption).toInt(&countOk);
    // So 4 and 50 pass, while 2, 49 and “abc” are refused.
    if (!countOk || pageCount < 4 || pageCount % 2 != 0)
        return fail(QStringLiteral("--pages must be an even number of at least 4"));
    const QString bookId = parser.value(idOption);
    const QString title = parser.value(titleOption);

    QElapsedTimer timer;
    timer.start();

    QString error;
    if (!BookFonts::load(&error))
        return fail(error);
    const std::optional<BookInfo> book
        = BookSource::read(parser.value(sourceOption), pageCount, &error);
    if (!book)
        return fail(error);

    // Asking for the names here also builds the figure registry before any painting job starts.
    const PageComposer composer(title, FigurePainter::names());
    // Runs before the book is composed, so the figures are printed even when composing then fails
    // for lack of room.
    if (parser.isSet(reportOption)) {
        // Every piece as it flows, overflowing ones included, to help fit the text.
        for (const Piece &piece : book->pieces) {
            QString problem;
            const QList<PageSpec> flowed = composer.flowPiece(piece, &problem);
            for (const PageSpec &page : flowed) {
                int characters = 0;
                for (const PlacedLine &line : page.lines)
                    characters += int(line.line.glyphs.size());
                // An exclamation mark follows the number of a page beyond the piece's last one.
                // The fill is rounded to the nearest percent: 0.876 prints as 88.
                std::printf(
                    "page %2d%s piece %2d  %3d%% full  %2lld lines  %3d characters  %lld figures\n",
                    page.index, page.index > piece.lastPage ? "!" : " ", piece.number,
                    int(page.used * 100 + 0.5), qlonglong(page.lines.size()), characters,
                    qlonglong(page.figures.size()));
            }
            if (!problem.isEmpty())
                std::printf("  %s\n", qPrintable(problem));
        }
    }
    QList<PageSpec> pages;
    // Composed in full before the output folder is touched, so a text that cannot be set writes no
    // assets.
    if (!composer.composeBook(*book, pageCount, &pages, &error))
        return fail(error);

    const QDir out(parser.value(outputOption));
    for (const QString &sub : {QStringLiteral("pages"), QStringLiteral("covers"),
                               QStringLiteral("stage"), QStringLiteral("sounds")}) {
        // Succeeds for folders that already exist, so the tool can run again over its earlier
        // output.
        if (!out.mkpath(sub))
            return fail(QStringLiteral("cannot create %1").arg(out.filePath(sub)));
    }

    // Jobs on several threads append to the list, so they must go through report(), which holds
    // this lock.
    QMutex errorsLock;
    QStringList errors;
    auto report = [&](const QString &message) {
        const QMutexLocker locker(&errorsLock);
        errors.append(message);
    };
    auto saveImage
        = [&](const QImage &image, const QString &relative, const char *format, int quality) {
              // A failed save is only recorded; the job and the others carry on, and the run fails
              // after they finish.
              if (!image.save(out.filePath(relative), format, quality))
                  report(QStringLiteral("cannot write %1").arg(out.filePath(relative)));
          };
    // A JPEG picture and its smaller copies, each scaled from the whole picture.
    auto savePicture = [&](const QImage &image, const QString &relative) {
        // The full-size file is written for any picture; copies follow only if its path is listed
        // by copiedPictures().
        saveImage(image, relative, "JPEG", 90);
        for (const auto &[picture, units] : MovieWriter::copiedPictures()) {
            if (picture != relative)
                continue;
            for (const PictureCopy &copy : MovieWriter::smallerCopies(picture, units)) {
                saveImage(image.scaled(copy.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                          copy.path, "JPEG", 90);
            }
        }
    };

    const CoverText coverText {title, book->subtitle, book->author, book->imprint, book->blurb};
    QList<std::function<void()>> jobs;
    for (const PageSpec &page : pages) {
        // Each job keeps its own copy of the page. The other captures are references to locals of
        // main, which stay alive because blockingMap does not return before the jobs are done.
        jobs.append([&, page] {
            const QImage image = PagePainter::paint(page);
            // Endpapers are exempt from the bare strip. A page that fails the check is still
            // saved, which lets one look at the fault, but the run ends with an error.
            if (page.kind != PageSpec::Kind::Endpaper && !stripIsBare(image))
                report(QStringLiteral("page %1 paints into the page-number strip").arg(page.index));
            // Quality 0 asks for the strongest PNG compression.
            saveImage(image, MovieWriter::pagePath(page.index), "PNG", 0);
        });
    }
    jobs.append([&] {
        const QImage front = CoverPainter::front(coverText);
        savePicture(front, MovieWriter::frontCoverPath());
        // Shares the job with the front cover because it is made from that image, which is thus
        // painted once. The icon's path is used as given, not placed under the output folder.
        if (parser.isSet(iconOption)
            && !IconPainter::paint(front, 256).save(parser.value(iconOption), "PNG"))
            report(QStringLiteral("cannot write %1").arg(parser.value(iconOption)));
    });
    jobs.append([&] {
        QString problem;
        const QImage back = CoverPainter::back(coverText, &problem);
        // A null image means the back cover could not be made, and the reason is in the message.
        if (back.isNull())
            report(problem);
        else
            savePicture(back, MovieWriter::backCoverPath());
    });
    jobs.append([&] { savePicture(CoverPainter::stage(), MovieWriter::backgroundPath()); });
    jobs.append([&] {
        QFile file(out.filePath(MovieWriter::turnPageSoundPath()));
        const QByteArray bytes = RustleSound::wav(RustleSound::samples());
        // The byte count is compared because a full disk can cut a write short without failing the
        // open.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            report(QStringLiteral("cannot write %1").arg(file.fileName()));
    });
    // Spreads the jobs over the thread pool and waits for them, so the error list can be read
    // below without the lock.
    QtConcurrent::blockingMap(jobs, [](const std::function<void()> &job) { job(); });

    if (!errors.isEmpty()) {
        // Jobs finish in no fixed order; sorting makes the same failures print the same way in
        // each run.
        errors.sort();
        // fail() puts the prefix before the first message only, so the separator repeats it for
        // the rest.
        return fail(errors.join(QStringLiteral("\npagerender: error: ")));
    }

    MovieInfo info;
    info.bookId = bookId;
    info.title = title;
    info.pageCount = pageCount;
    // The contents come from the second composed page, at index 1.
    info.contents = pages.at(1).contents;
    // Comes after the error check, so a run with a failed job does not get a fresh description of
    // incomplete assets.
    if (!MovieWriter::write(out.path(), info, &error))
        return fail(error);

    std::printf("pagerender: %d pages, 2 covers, the stage and the page-turn sound in %.1f s\n",
                pageCount, double(timer.elapsed()) / 1000.0);
    return 0;
}
