// The profile charts and printing linked into the program that uses them (the tests, the tools), and the entry the
// program's module of them exports.
#pragma once

#include "ui/ChartsAndPrinting.h"

// The entries of this build.
const ChartsAndPrinting &chartsAndPrintingEntries();

// A source that hands out the linked entries.
class LinkedChartsAndPrinting : public ChartsAndPrintingSource {
public:
    const ChartsAndPrinting *get(QWidget *) override { return &chartsAndPrintingEntries(); }
};

// The name under which the module exports its entries (a function returning `const ChartsAndPrinting *`).
inline constexpr char kChartsAndPrintingEntry[] = "evrimoChartsAndPrinting";
