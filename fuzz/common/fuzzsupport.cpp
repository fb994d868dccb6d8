// SPDX-License-Identifier: MIT
// What every fuzz target shares: the application, the scratch folder and the resource packer.
#include "fuzzsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace fuzzing {

namespace {

// Never destroyed: at exit Qt's own statics may already be gone.
QCoreApplication *g_app = nullptr;
// Created by the first scratchDir call and removed with its contents when statics are destroyed at
// a normal exit. abort() skips that, so a crashing run leaves its folder behind.
std::unique_ptr<QTemporaryDir> g_scratch;

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Everything below fatal is dropped; a fatal message is still printed before the process
    // stops.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

// Fontconfig keeps a few allocations for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

// Only the first call has an effect, so its kind holds for the whole process. Qt keeps a reference
// to *argc and uses argv later, so both must outlive the application.
void startApplication(int *argc, char ***argv, AppKind kind)
{
    if (g_app)
        return;
    // Must come before the application is constructed, because that is when Qt chooses its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
        qInstallMessageHandler(quietHandler);
    QStandardPaths::setTestModeEnabled(true);
    switch (kind) {
    case AppKind::Core:
        g_app = new QCoreApplication(*argc, *argv);
        break;
    case AppKind::Gui:
        g_app = new QGuiApplication(*argc, *argv);
        break;
    case AppKind::Widgets:
        g_app = new QApplication(*argc, *argv);
        break;
    }
}

QString scratchDir()
{
    if (!g_scratch) {
        const QString shm = QStringLiteral("/dev/shm");
        const QString base
            = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
        g_scratch = std::make_unique<QTemporaryDir>(base + QStringLiteral("/ebook-fuzz-XXXXXX"));
        if (!g_scratch->isValid())
            broken("no scratch folder", g_scratch->errorString());
    }
    return g_scratch->path();
}

// The folder itself stays, so paths built from scratchDir remain valid from one input to the next.
void clearScratch()
{
    QDir dir(scratchDir());
    // Hidden and System bring in dot files and dangling links, which a plain listing leaves out.
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // isDir follows links, so a link to a folder is removed as a file; recursing into it would
        // delete the contents of its target.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

QString writeScratch(const QString &name, const QByteArray &data)
{
    const QString path = QDir(scratchDir()).filePath(name);
    // The name may hold folders, as in "stores/x.json"; open would fail if they did not exist.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        broken("cannot write a scratch file", path);
    return path;
}

// A file that cannot be opened and an empty one both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns at least one part, even for empty input, so callers may use at(0) unchecked. With the
// separator "\n%%\n", "a\n%%\nb" matches at 1 and resumes at 5, giving "a" and "b". The separator
// must not be empty, or from would never advance.
QList<QByteArray> splitParts(const QByteArray &input, const QByteArray &separator)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = input.indexOf(separator, from);
        if (at < 0) {
            parts.append(input.mid(from));
            return parts;
        }
        parts.append(input.mid(from, at - from));
        from = at + separator.size();
    }
}

// Format version 2 of Qt's binary resources: a header, the file contents,
// the names, then the tree of nodes. Each folder's children are consecutive
// nodes sorted by the hash of their name, which is how a lookup finds them.
QByteArray packResources(const QList<QPair<QString, QByteArray>> &files)
{
    struct Node
    {
        QString name;
        bool folder = true;
        QByteArray data;
        std::map<QString, std::unique_ptr<Node>> children;
        int firstChild = 0;
    };
    // Has to equal the hash Qt computes at lookup, or names are not found. The top four bits are
    // folded back in, which keeps the result within 28 bits. "ab" gives 0x61, then 0x610 + 0x62 =
    // 0x672.
    const auto nameHash = [](const QString &name) {
        quint32 h = 0;
        for (const QChar c : name) {
            h = (h << 4) + c.unicode();
            h ^= (h & 0xf0000000) >> 23;
            h &= 0x0fffffff;
        }
        return h;
    };

    // A repeated path keeps its last data, and an empty path adds nothing. No file's path may also
    // serve as a folder, since a file node is written without its children.
    Node root;
    for (const auto &[path, data] : files) {
        Node *at = &root;
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            auto &slot = at->children[parts.at(i)];
            if (!slot) {
                slot = std::make_unique<Node>();
                slot->name = parts.at(i);
            }
            at = slot.get();
            if (i == parts.size() - 1) {
                at->folder = false;
                at->data = data;
            }
        }
    }

    // Breadth first, so that every folder's children sit side by side.
    std::vector<Node *> order {&root};
    // Indexed because order grows inside the loop, which would invalidate iterators. For
    // "movie.json" and "pages/p.png" the root is node 0 with firstChild 1, its two children take 1
    // and 2, and p.png takes 3.
    for (size_t i = 0; i < order.size(); ++i) {
        Node *node = order[i];
        node->firstChild = int(order.size());
        std::vector<Node *> children;
        for (auto &entry : node->children)
            children.push_back(entry.second.get());
        std::stable_sort(children.begin(), children.end(),
                         [&](Node *a, Node *b) { return nameHash(a->name) < nameHash(b->name); });
        order.insert(order.end(), children.begin(), children.end());
    }

    QByteArray payload, names, tree;
    const auto put16 = [](QByteArray &out, quint16 v) {
        char b[2];
        qToBigEndian(v, b);
        out.append(b, 2);
    };
    const auto put32 = [](QByteArray &out, quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        out.append(b, 4);
    };
    // The sections are filled side by side, so each offset counts from the start of its own
    // section. A name entry is a 16-bit length, a 32-bit hash and 16 bits per character: 26 bytes
    // for "movie.json".
    for (Node *node : order) {
        const auto nameOffset = quint32(names.size());
        put16(names, quint16(node->name.size()));
        put32(names, nameHash(node->name));
        for (const QChar c : node->name)
            put16(names, c.unicode());

        put32(tree, node == &root ? 0 : nameOffset);
        // Both branches write ten bytes, which makes every node record 22 bytes long. That fixed
        // size lets a child index be turned straight into a position.
        if (node->folder) {
            put16(tree, 0x02);
            put32(tree, quint32(node->children.size()));
            put32(tree, quint32(node->firstChild));
        } else {
            put16(tree, 0);
            put16(tree, 0); // any territory
            put16(tree, 1); // the C locale's language
            // The offset is taken before the length is appended, so it points at the length that
            // precedes the contents.
            put32(tree, quint32(payload.size()));
            put32(payload, quint32(node->data.size()));
            payload.append(node->data);
        }
        put32(tree, 0); // last modified, 64 bits
        put32(tree, 0);
    }

    QByteArray out("qres");
    // Four bytes of magic and four 32-bit fields: version, then the offsets of tree, data and
    // names. With 100 bytes of payload and 60 of names they are 180, 20 and 120.
    const quint32 header = 20;
    put32(out, 2);
    put32(out, header + quint32(payload.size() + names.size()));
    put32(out, header);
    put32(out, header + quint32(payload.size()));
    return out + payload + names + tree;
}

void broken(const char *what, const QString &detail)
{
    std::fprintf(stderr, "broken: %s%s%s\n", what, detail.isEmpty() ? "" : ": ",
                 qPrintable(detail));
    std::abort();
}

} // namespace fuzzing
