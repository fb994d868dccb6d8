// SPDX-License-Identifier: MIT
// The about box: its logo, credits and the maker's addresses, placed in twips.
#include "form2.h"

#include "bookconfig.h"
#include "logoview.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace shell {

namespace {

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(platform::twips::rect(left, top, width, height));
}

QString displayAddress(const QString &site)
{
    QString s = site;
    for (const char *scheme : {"https://", "http://"}) {
        if (s.startsWith(QLatin1String(scheme)))
            s.remove(0, int(qstrlen(scheme)));
    }
    return s;
}

} // namespace

Form2::Form2(QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("關於翻頁電子書"));
    setFixedSize(platform::twips::size(3300, 2790));

    Image1 = new LogoView(QStringLiteral(":/shell/art/logo.svg"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    place(Image1, 480, 240, 2055, 495);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(Label1, 240, 960, 2895, 975);

    Command1 = new QPushButton(QStringLiteral("確定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 1080, 2280, 1215, 375);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QWidget::hide);

    formLoad();
    fitCredits();
}

void Form2::fitCredits()
{
    // The label was drawn for a compact Windows face; the Chinese faces here
    // need more room per line. The label keeps its place and width and may
    // grow down toward the button; the text takes the largest size up to
    // 12 pixels at which all five lines fit in that.
    const QRect part = Label1->geometry();
    const int room = Command1->geometry().top() - part.top() - 4;
    QFont font = Label1->font();
    QRect needed;
    for (int pixels = 12; pixels >= 8; --pixels) {
        font.setPixelSize(pixels);
        needed = QFontMetrics(font).boundingRect(QRect(0, 0, part.width(), 10 * room),
                                                 int(Label1->alignment()), Label1->text());
        if (needed.width() <= part.width() && needed.height() <= room)
            break;
    }
    Label1->setFont(font);
    Label1->resize(part.width(), qMax(part.height(), qMin(needed.height(), room)));
}

QString Form2::creditsText()
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("本電子書由Tarquel公司") + crlf + QLatin1Char('(')
        + displayAddress(QString::fromUtf8(bookconfig::makerSite)) + QStringLiteral("）製作，")
        + crlf + QStringLiteral(" 如欲製作電子書，請洽") + crlf + QStringLiteral("Tel: ")
        + QString::fromUtf8(bookconfig::makerTel) + QStringLiteral(" 或 ") + crlf
        + QStringLiteral(" email: ") + QString::fromUtf8(bookconfig::makerMail)
        + QStringLiteral("。");
}

void Form2::formLoad()
{
    // The label shows the line breaks; a bare CR would draw as a box.
    Label1->setText(creditsText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void Form2::closeEvent(QCloseEvent *event)
{
    // The close box unloads the box; the next About loads it afresh.
    event->accept();
    deleteLater();
}

} // namespace shell
