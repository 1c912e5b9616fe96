// A text tab of the portrait screen.
#include "PortraitTextTab.h"

#include "PortraitLook.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace portrait_look;

// Creates no layout: the subclass builds its own and calls addFrame()/addBox(), which fill
// m_captions and m_texts for showTexts().
PortraitTextTab::PortraitTextTab(QWidget *parent) : QWidget(parent) {}

PortraitTextTab::PortraitTextTab(std::span<const PortraitSection> sections, QWidget *parent) : QWidget(parent)
{
    // Sections are stacked in the order of the span, the first at the top.
    auto *layout = new QVBoxLayout(this);
    for (const PortraitSection &section : sections)
        addSection(layout, section);
}

// `caption` is a member pointer into PortraitTexts. The same pointer gives the initial title here
// from a value-initialised PortraitTexts, and later the real title in showTexts().
QGroupBox *PortraitTextTab::addFrame(const char *name, QString PortraitTexts::*caption, QGroupBox *frame)
{
    // Captions start as the screen shows them before anything is filled.
    const QString shown = PortraitTexts{}.*caption;
    // A given frame keeps its own type but gets the same title, look and layout as a new one.
    if (frame)
        frame->setTitle(shown);
    else
        frame = new QGroupBox(shown, this);
    frame->setObjectName(QLatin1String(name));
    frame->setFont(captionFont());
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, kBackColour);
    pal.setColor(QPalette::WindowText, kCaptionColour);
    pal.setColor(QPalette::Text, kCaptionColour);
    frame->setPalette(pal);
    // addBox() adds to frame->layout(), so every frame needs this layout before its box is added.
    new QVBoxLayout(frame);
    // Remembered so that showTexts() can retitle this frame.
    m_captions.append({frame, caption});
    return frame;
}

QWidget *PortraitTextTab::addBox(QGroupBox *frame, const char *name, QString PortraitTexts::*text, bool multiLine)
{
    QWidget *box;
    if (multiLine) {
        auto *edit = new QPlainTextEdit(frame);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WordWrap);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        edit->setFrameShape(QFrame::NoFrame);
        box = edit;
    } else {
        auto *edit = new QLineEdit(frame);
        edit->setReadOnly(true);
        edit->setFrame(false);
        box = edit;
    }
    box->setObjectName(QLatin1String(name));
    box->setFont(boxFont());
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, kBackColour);
    pal.setColor(QPalette::Text, kTextColour);
    box->setPalette(pal);
    // Announced by the caption of its frame.
    box->setAccessibleName(frame->title());
    frame->layout()->addWidget(box);
    // Remembered so that showTexts() can fill this box.
    m_texts.append({box, text});
    return box;
}

void PortraitTextTab::addSection(QBoxLayout *layout, const PortraitSection &section)
{
    QGroupBox *frame = addFrame(section.frame, section.caption);
    addBox(frame, section.box, section.text, section.multiLine);
    // A stretch of 0 keeps the frame at the height its box needs; frames with larger values share
    // the spare height in that ratio.
    layout->addWidget(frame, section.stretch);
}

// Each pair stored at creation is filled through its member pointer, so a tab shows exactly the
// fields its frames and boxes were made for.
void PortraitTextTab::showTexts(const PortraitTexts &texts)
{
    for (const auto &[frame, caption] : std::as_const(m_captions))
        frame->setTitle(texts.*caption);
    for (const auto &[box, text] : std::as_const(m_texts))
        setPortraitBoxText(box, texts.*text);
}

void setPortraitBoxText(QWidget *box, const QString &text)
{
    // Only the two kinds addBox() makes are handled; a widget of any other kind is left as it is.
    if (auto *multi = qobject_cast<QPlainTextEdit *>(box)) {
        multi->setPlainText(text);
    } else if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setText(text);
        line->setCursorPosition(0); // a text wider than the box shows its beginning
    }
}
