// OpenProgress: the status bar's busy bar and "Cancel Opening" button while a large table is
// read in the background. Hidden until the document controller starts a read, hidden again
// when the read ends, whatever way it ends.
#pragma once

#include <QWidget>

class DocumentController;

class OpenProgress : public QWidget {
    Q_OBJECT

public:
    /// Shows itself while `document` reads a table; its button cancels that read.
    OpenProgress(DocumentController* document, QWidget* parent);
};
