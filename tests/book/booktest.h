// SPDX-License-Identifier: MIT
// The book movie in a player of its own for tests, driven as the shell drives it, with no sound.
#pragma once

#include "book/allbook.h"
#include "book/bookmovie.h"
#include "movie/player.h"
#include "movie/sound.h"

#include <QObject>
#include <QStringList>

namespace testing {

// No test plays real sound: an effect still loading its file on Qt's loader
// thread when the movie (and with it the file) goes away would crash the test.
class SilentSound : public movie::SoundOutput
{
public:
    void play(const QString &, int) override { }
    void setVolume(int) override { }
};

// The book movie in a player of its own, driven as the shell drives it:
// variables and labels by name, commands collected as "command args".
class BookHarness
{
public:
    explicit BookHarness(const QString &storeDirectory,
                         const QString &movie = QStringLiteral(BOOK_MOVIE))
    {
        book::registerBookRuntime();
        player.setSoundOutput(std::make_unique<SilentSound>());
        player.setStoreDirectory(storeDirectory);
        QObject::connect(
            &player, &movie::Player::command, [this](const QString &command, const QString &args) {
                commands << (args.isEmpty() ? command : command + QLatin1Char(' ') + args);
            });
        loaded = player.loadMovie(movie);
    }

    QString get(const QString &path)
    {
        return player.getVariable(path).value_or(QStringLiteral("<unresolved>"));
    }
    void set(const QString &name, const QString &value) { player.setVariable(name, value); }
    bool call(const QString &label) { return player.callLabel(QStringLiteral("/"), label); }
    QString frame() { return player.property(QStringLiteral("/"), 4).value_or(QString()); }
    book::BookMovie *root() { return static_cast<book::BookMovie *>(player.level(0)); }

    // Lets every animation run to its end.
    void settle() { player.step(12); }
    // Turns the double-page book to a frame and lets the turn finish.
    void turnTo(int frame)
    {
        root()->allBook()->jumpTo(frame);
        settle();
    }

    void addBookmark(const QString &page, const QString &title)
    {
        set(QStringLiteral("inputPage"), page);
        set(QStringLiteral("inputContent"), title);
        call(QStringLiteral("addBookmark"));
    }
    void addNote(const QString &page, const QString &text)
    {
        set(QStringLiteral("inputPage"), page);
        set(QStringLiteral("inputContent"), text);
        call(QStringLiteral("addNote"));
    }
    QStringList bookmarkPages()
    {
        QStringList pages;
        for (int i = 0; i < get(QStringLiteral("/bookmarkList.counter")).toInt(); ++i)
            pages << get(QStringLiteral("/bookmarkList/page:%1").arg(i));
        return pages;
    }
    QStringList bookmarkTitles()
    {
        QStringList titles;
        for (int i = 0; i < get(QStringLiteral("/bookmarkList.counter")).toInt(); ++i)
            titles << get(QStringLiteral("/bookmarkList/markNote:%1").arg(i));
        return titles;
    }
    QStringList notes()
    {
        QStringList out;
        for (int i = 0; i < get(QStringLiteral("/EBookNote.counter")).toInt(); ++i)
            out << get(QStringLiteral("/EBookNote/notes:%1.page").arg(i)) + QLatin1Char('=')
                    + get(QStringLiteral("/EBookNote/notes:%1.content").arg(i));
        return out;
    }

    movie::Player player;
    QStringList commands;
    bool loaded = false;
};

} // namespace testing
