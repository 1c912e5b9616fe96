// The export of results from the main window: the choice of subjects and tests, the file name, the export with
// a progress bar, the outcome in a message box.
#pragma once

#include "Export.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace store {
class Session;
}
namespace Msg {
class Boxes;
}

namespace exporting {

// The whole export from the main window: the options, then a standard save dialog ("Книга Excel (*.xlsx)",
// "CSV (*.csv)"), then the export under a cancellable progress bar; a stopped export leaves no file. The database is
// the session's, a file or a server; the files are offered in the folder for what the program saves (output::folder()),
// and the folder the user picks becomes that folder. The message at the end offers to open the file or its folder.
// `askFile` asks for the file name (an empty text when the user cancels; `selectedFilter` holds the filter chosen); by
// default the standard save dialog does.
using SaveFileAsker = std::function<QString(QWidget *parent, QString *selectedFilter)>;
void runExportDialog(QWidget *parent, const store::Session &session, Msg::Boxes &boxes,
                     const SaveFileAsker &askFile = {});

inline const QString kXlsxFilter = QStringLiteral("Книга Excel (*.xlsx)");
inline const QString kCsvFilter = QStringLiteral("CSV (*.csv)");

// The options: which subjects, which tests.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(Msg::Boxes &boxes, QWidget *parent = nullptr);
    // What the controls say; an error text when they say something impossible (a wrong list of codes).
    store::Result<Selection> selection() const;

    void cmdOK_Click();

private:
    Msg::Boxes &m_boxes;
    // Closes with "OK" when the tests and columns chosen make an export; says why not otherwise.
    void acceptValidSelection();
    QRadioButton *m_optAll;
    QRadioButton *m_optDates;
    QRadioButton *m_optCodes;
    QDateEdit *m_dtFrom;
    QDateEdit *m_dtTo;
    QLineEdit *m_txtCodes;
    QList<QCheckBox *> m_chkTests;
};

} // namespace exporting
