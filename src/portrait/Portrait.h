// The texts of the portrait screen, computed from a subject's scores without any widget.
#pragma once

#include "base/ScoreSet.h"

#include <QString>

// Every frame caption and box text of the portrait screen, by control name. Captions start as the
// screen shows them before anything is filled; boxes start empty.
struct PortraitTexts {
    // First tab: Keirsey.
    QString fraPsy = QStringLiteral("Психологический портрет (по Кейрси)");
    QString txtTt;
    QString Fra1, Fra2, Fra3, Fra4;
    QString Txt1, Txt2, Txt3, Txt4;
    QString FraOP = QStringLiteral("Особенности поведения (нажми здесь)");
    QString txtSrPr;
    QString txtChar;
    // First tab: Mehrabian, Eysenck, Spielberger.
    QString fraMeh = QStringLiteral("Мотивация (по Мехрабину)");
    QString txtMeh;
    QString fraAIZ = QStringLiteral("Психологический тип (по Айзенку)");
    QString txtAIZ;
    QString fraSPI = QStringLiteral("Тревожность (по Спилбергеру)");
    QString txtSPI;
    // Second tab.
    QString fraHar = QStringLiteral("Акцентизация характера (по Леонгарду)");
    QString txtLeo;
    QString fraPot = QStringLiteral("Социально-психологические установки личности в мотивационно-потребностной сфере "
                                    "(по Потемкиной)");
    QString txtPot;
    QString FraEl = QStringLiteral("Мотивация (по Элерсу) на достижение успеха и избегания неудач");
    QString txtEl;
    QString FraStr = QStringLiteral("Процессы возбуждения и торможения по Стреляу");
    QString txtStr;
    // Third tab.
    QString fraKet = QStringLiteral("Черты личности (по Кеттелу)");
    QString txtKet;
    QString Frame1 = QStringLiteral("Факторы личности (по MMPI)");
    QString txtMMPI;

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
