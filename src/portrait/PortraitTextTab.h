// A text tab of the portrait screen: frames in the screen's look, each with its box, filled from the portrait's texts.
#pragma once

#include "portrait/Portrait.h"

#include <QList>
#include <QWidget>

#include <span>
#include <utility>

class QBoxLayout;
class QGroupBox;

// One frame and its box: their objectNames, the texts they show, and the box's kind and share of the tab's height.
struct PortraitSection {
    const char *frame;
    QString PortraitTexts::*caption;
    const char *box;
    QString PortraitTexts::*text;
    bool multiLine;
    int stretch; // 0: as high as its box needs
};

class PortraitTextTab : public QWidget {
public:
    // The sections one under the other.
    explicit PortraitTextTab(std::span<const PortraitSection> sections, QWidget *parent = nullptr);

    // Puts the captions and texts of `texts` into the frames and boxes of the tab.
    void showTexts(const PortraitTexts &texts);

protected:
    // For a tab that lays its frames out itself.
    explicit PortraitTextTab(QWidget *parent = nullptr);

    // A frame of the tab showing `caption`: `frame` itself when given (a frame of a kind of its own), else a new one.
    QGroupBox *addFrame(const char *name, QString PortraitTexts::*caption, QGroupBox *frame = nullptr);
    // The box of `frame` showing `text`: several lines, or one.
    QWidget *addBox(QGroupBox *frame, const char *name, QString PortraitTexts::*text, bool multiLine);
    // A frame and its box, added to `layout`.
    void addSection(QBoxLayout *layout, const PortraitSection &section);

private:
    QList<std::pair<QGroupBox *, QString PortraitTexts::*>> m_captions;
    QList<std::pair<QWidget *, QString PortraitTexts::*>> m_texts;
};

// Shows `text` in a box of the portrait's tabs, from its beginning.
void setPortraitBoxText(QWidget *box, const QString &text);
