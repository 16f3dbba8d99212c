// ReloadBar: the bar above the table that offers, without a box, to reload the table file
// when another program changed it and nothing here is unsaved. Declining hides it; the next
// Save then asks.
#pragma once

#include <QWidget>

class QLabel;

class ReloadBar : public QWidget {
    Q_OBJECT

public:
    explicit ReloadBar(QWidget* parent = nullptr);

    /// Shows the offer for the file at `path`.
    void Offer(const QString& path);

signals:
    /// The user accepted the offer; the bar is hidden already.
    void reloadRequested();

private:
    QLabel* m_text = nullptr;
};
