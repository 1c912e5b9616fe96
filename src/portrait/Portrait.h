// The texts of the portrait screen, computed from a subject's scores without any widget.
#pragma once

#include "base/ScoreSet.h"
#include "scoring/Instruments.h"

#include <QString>

// Every frame caption and box text of the portrait screen, named for the section it shows. Captions start as the
// screen shows them before anything is filled; boxes start empty.
struct PortraitTexts {
    // First tab: Keirsey.
    QString keirseyCaption = instrument(Tst::Keirsey).portraitCaption.toString();
    QString keirseyText;
    // The frames of the four poles the type code names, in its order.
    QString pole1Caption, pole2Caption, pole3Caption, pole4Caption;
    QString pole1Text, pole2Text, pole3Text, pole4Text;
    QString behaviourCaption = QStringLiteral("Особенности поведения (нажми здесь)");
    QString behaviourHeading;
    QString behaviourText;
    // First tab: Mehrabian, Eysenck, Spielberger.
    QString mehrabianCaption = instrument(Tst::Mehrabian32).portraitCaption.toString();
    QString mehrabianText;
    QString eysenckCaption = instrument(Tst::Eysenck).portraitCaption.toString();
    QString eysenckText;
    QString spielbergerCaption = instrument(Tst::Spielberger).portraitCaption.toString();
    QString spielbergerText;
    // Second tab.
    QString leonhardCaption = instrument(Tst::Leonhard).portraitCaption.toString();
    QString leonhardText;
    QString potemkinaCaption = instrument(Tst::Potemkina).portraitCaption.toString();
    QString potemkinaText;
    QString ehlersCaption = instrument(Tst::EhlersSuccess).portraitCaption.toString();
    QString ehlersText;
    QString strelauCaption = instrument(Tst::Strelau).portraitCaption.toString();
    QString strelauText;
    // Third tab.
    QString cattellCaption = instrument(Tst::Cattell).portraitCaption.toString();
    QString cattellText;
    QString mmpiCaption = instrument(Tst::Mmpi).portraitCaption.toString();
    QString mmpiText;

    // The Keirsey state of the open screen: the type code and the behaviour page shown (0 until set).
    bool keirseyTaken = false;
    QString KeType;
    int KePage = 0;
    // The scores the texts were built from; the dimension captions read the Keirsey values.
    ScoreSet scores;
};

// The type code by the screen's rule: the first letter of a pair (E, S, T, J) unless its partner is above 0.
QString keTypeOf(const ScoreSet &s);

// All ten sections in order: Keirsey, Mehrabian, Eysenck, Spielberger, Leonhard, Potemkina, Ehlers, Strelau,
// Cattell, MMPI. A taken Keirsey test sets KeType, KePage 1 and the whole Keirsey area.
PortraitTexts FillPortrait(const ScoreSet &s);

// The Keirsey area for texts.KeType: titles, description, dimensions and the current behaviour page.
void ShowKeirsey(PortraitTexts &texts);
void ShowKeDimensions(PortraitTexts &texts);
// Heading and text of page KePage of the type's group; nothing changes for an unknown type or page.
void ShowBehaviourPage(PortraitTexts &texts);
// A click on the behaviour frame: the next page, after 14 the first again. Without a taken Keirsey test
// there is nothing to leaf through, so nothing changes.
void nextBehaviourPage(PortraitTexts &texts);
