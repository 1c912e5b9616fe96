// The portrait screen's first tab: the Keirsey portrait with its four poles and the behaviour pages, then the
// Mehrabian, Eysenck and Spielberger lines.
#pragma once

#include "PortraitTextTab.h"

#include <functional>

class PortraitKeirseyTab : public PortraitTextTab {
public:
    explicit PortraitKeirseyTab(QWidget *parent = nullptr);

    // Called once for each press of the behaviour frame: a click on it or in its boxes, Space or Enter on it, or the
    // press of an accessibility tool.
    std::function<void()> behaviourFramePressed;

    // The heading and text of the behaviour page `texts` holds.
    void showBehaviourPage(const PortraitTexts &texts);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressBehaviourFrame();

    QWidget *m_behaviourHeading;
    QWidget *m_behaviourText;
    bool m_boxPressed = false; // a left press in a box of the behaviour frame awaits its release
};
