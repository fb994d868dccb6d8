// SPDX-License-Identifier: MIT
// Movie commands with any arguments, sent the way the book sends them: from
// the movie through the player's command event to the dispatcher, with a
// host that records what it is asked. No command may crash, fail a step
// that the host and the movie can serve, or reach the fatal handler.
//
// Input: one command per line, command and argument separated by a tab.
// A line "=name value" stores a setting for the commands that read them.

#include "bridge/moviecommanddispatcher.h"
#include "bridge/moviecommandhost.h"
#include "bridge/shockwaveflash.h"
#include "common/fuzzsupport.h"
#include "movie/player.h"
#include "probemovie.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace {

QStringList g_log;

class RecordingHost : public bridge::MovieCommandHost
{
public:
    RecordingHost() { player.setClockRunning(false); }

    QWidget *commandWindow() override { return &window; }
    bridge::ShockwaveFlash *moviePlayer() override { return &player; }
    void showToolbar(bool visible) override { g_log << QStringLiteral("toolbar %1").arg(visible); }
    void showOneOfPair(Button shown, Button hidden) override
    {
        g_log << QStringLiteral("pair %1 %2").arg(int(shown)).arg(int(hidden));
    }
    void showButton(Button button, bool visible) override
    {
        g_log << QStringLiteral("button %1 %2").arg(int(button)).arg(visible);
    }
    void enableButton(Button button, bool enabled) override
    {
        g_log << QStringLiteral("enable %1 %2").arg(int(button)).arg(enabled);
    }
    QString readSetting(const QString &name) override
    {
        return settings.value(name, QStringLiteral("none"));
    }
    void writeSetting(const QString &name, const QString &value) override
    {
        settings.insert(name, value);
    }
    QString programFolder() override { return QStringLiteral("/opt/ebook"); }
    void setMainWindowState(Qt::WindowState state) override
    {
        g_log << QStringLiteral("state %1").arg(int(state));
    }
    void fillPlayerToWindow() override { g_log << QStringLiteral("fill"); }
    void showGuide() override { g_log << QStringLiteral("guide"); }
    void quit() override { g_log << QStringLiteral("quit"); }
    void fatal(const QString &what) override { fuzzing::broken("a command failed", what); }
    void viewNote(const QString &index) override { g_log << QStringLiteral("note ") + index; }
    void loadSound(const QString &chapter) override { g_log << QStringLiteral("sound ") + chapter; }
    void closeSoundPlayer() override { g_log << QStringLiteral("close sound"); }

    QWidget window;
    bridge::ShockwaveFlash player;
    QHash<QString, QString> settings;
};

RecordingHost *g_host = nullptr;
bridge::MovieCommandDispatcher *g_dispatcher = nullptr;
int g_answer = 0; // which button the next message box gets

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::startApplication(argc, argv, fuzzing::AppKind::Widgets);
    // The movie: every labelled frame the dispatcher calls exists and logs.
    probe::registerProbe([](movie::Player &) {
        probe::Hooks hooks;
        hooks.label = [](const QString &label) {
            g_log << QStringLiteral("label ") + label;
        };
        return std::make_unique<probe::ProbeRoot>(
            std::move(hooks), QStringList {QStringLiteral("startPlay"), QStringLiteral("stopMan")});
    });
    const QString movie = fuzzing::writeScratch(
        QStringLiteral("probe.hsm"),
        fuzzing::packResources(
            {{QStringLiteral("movie.json"), QByteArray(R"({"kind": "probe", "stage": {}})")}}));
    g_host = new RecordingHost;
    g_host->player.setMovie(movie);
    g_dispatcher = new bridge::MovieCommandDispatcher(*g_host);
    QObject::connect(&g_host->player, &bridge::ShockwaveFlash::FSCommand, g_dispatcher,
                     &bridge::MovieCommandDispatcher::FSCommand);

    // Message boxes are answered as soon as their own event loop runs.
    auto *answerer = new QTimer;
    QObject::connect(answerer, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const QList<QAbstractButton *> buttons = box->buttons();
        if (buttons.isEmpty())
            box->close();
        else
            buttons.at(g_answer % buttons.size())->click();
    });
    answerer->start(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_log.clear();
    g_host->settings.clear();
    const QList<QByteArray> lines = fuzzing::bytes(data, size).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith('=')) {
            const QByteArray rest = line.mid(1);
            const qsizetype space = rest.indexOf(' ');
            g_host->settings.insert(QString::fromUtf8(rest.left(space)),
                                    space < 0 ? QString() : QString::fromUtf8(rest.mid(space + 1)));
            continue;
        }
        const qsizetype tab = line.indexOf('\t');
        const QString command = QString::fromUtf8(tab < 0 ? line : line.left(tab));
        const QString args = tab < 0 ? QString() : QString::fromUtf8(line.mid(tab + 1));
        g_answer = int(line.size());
        g_host->player.player().fscommand(command, args);
    }
    return 0;
}
