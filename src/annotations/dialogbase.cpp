#include "dialogbase.h"

#include "bridge/shockwaveflash.h"
#include "platform/messagebox.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <limits>

namespace annotations {

namespace {
int pixels(int twips)
{
    return int(std::lround(twips / 15.0));
}
} // namespace

DialogBase::DialogBase(const QString &objectName, const QString &caption, int widthTwips,
                       int heightTwips, bridge::ShockwaveFlash &movie, QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
    , m_movie(movie)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setFixedSize(pixels(widthTwips), pixels(heightTwips));
    setModal(true);
}

void DialogBase::place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(pixels(left), pixels(top), pixels(width), pixels(height));
}

QLineEdit *DialogBase::lockedPageField(int page)
{
    auto *field = control<QLineEdit>("Text1", 1395, 150, 855, 330, QString::number(page));
    field->setEnabled(false);
    field->setReadOnly(true);
    return field;
}

QLabel *DialogBase::heading(const QString &text)
{
    auto *label = control<QLabel>("Label1", 120, 60, 2000, 300, text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QString DialogBase::storeResult() const
{
    return m_movie.GetVariable(QStringLiteral("storeResult"));
}

void DialogBase::tellNotSaved(const QString &file, const QString &outcome)
{
    platform::msgBox(
        this,
        QStringLiteral("無法寫入%1，%2。\n請確認磁碟還有空間、存放資料的資料夾可以寫入，"
                       "再試一次。")
            .arg(file, outcome),
        platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
}

bool toInt16(const QString &text, short *value)
{
    // As the classic conversion: surrounding blanks allowed, fractions
    // rounded half to even, anything else fails.
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    const double rounded = std::nearbyint(d);
    if (rounded < std::numeric_limits<short>::min() || rounded > std::numeric_limits<short>::max())
        return false;
    *value = short(rounded);
    return true;
}

} // namespace annotations
