#include "messagebox.h"

#include "gameconstants.h"
#include "look/typeface.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QShowEvent>

namespace {

// Window managers draw captions larger and bolder than the game's default text; the box is
// measured for a caption in a face this size.
constexpr float CaptionPoints = 11.0f;
// The caption bar's window icon, its three buttons and its paddings, in pixels.
constexpr int CaptionBarChrome = 160;

// The narrowest the box may be for a window manager's caption bar to show the caption whole,
// beside the caption bar's icon and buttons.
int captionWidth(const QString &caption)
{
    const QFont font = Typeface::font({.points = CaptionPoints, .bold = true});
    return QFontMetrics(font).horizontalAdvance(caption) + CaptionBarChrome;
}

} // namespace

MessageBox::MessageBox(const QString &caption, const QString &message, QWidget *owner)
    : QMessageBox(QMessageBox::NoIcon,
                  caption.isEmpty() ? QString::fromUtf8(ApplicationTitle) : caption, message,
                  QMessageBox::Ok, owner)
{
    setTextFormat(Qt::PlainText);
    // Many desktops' themes, Qt's own on X11 and GTK's among them, put an icon on a box's
    // standard buttons as they are made; the game's OK button shows its text alone.
    button(QMessageBox::Ok)->setIcon(QIcon());
    // The whole program waits for the answer: no window of it takes a click or a key
    // meanwhile, not only the one that showed the box.
    setWindowModality(Qt::ApplicationModal);
}

void MessageBox::showEvent(QShowEvent *event)
{
    // QMessageBox fits itself to its message as it is shown, and hardly counts the caption:
    // the message's line (the label QMessageBox names so) is given the width that the
    // caption bar needs.
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        const int wanted
                = captionWidth(windowTitle()) - (sizeHint().width() - label->sizeHint().width());
        // A set minimum replaces the label's own, the width of its whole line.
        if (wanted > label->sizeHint().width())
            label->setMinimumWidth(wanted);
    }
    QMessageBox::showEvent(event);
}
