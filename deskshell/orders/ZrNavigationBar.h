#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

// The bar of online-service pages shown over the web tabs: nine page
// buttons (one stays checked) and back, forward and reload buttons. It only
// emits signals; the main tab widget opens the pages.
class ZrNavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit ZrNavigationBar(QWidget* parent = nullptr);

    // Unchecks the page buttons other than "Stencil", then checks the one of
    // link `index`; an index no button has leaves none checked.
    void SetCheckedLink(int index);
    void SetGoBackEnabled(bool enabled);
    void SetGoForwardEnabled(bool enabled);

    // The page buttons in bar order and their link indexes.
    const QList<QPushButton*>& PageButtons() const { return m_pages; }
    static const QList<int>& LinkIndexes();

public Q_SLOTS:
    // Clicks the first page button, whatever the index.
    void dispalyTab(int index);

Q_SIGNALS:
    void signalOpenUrlToBrower(int type, bool is_new);
    void goBackSignal();
    void goFowardSignal();
    void updateSignal();
    void openUrl(const QString& url);

private:
    QWidget* BuildNavigationButtons(QWidget* parent);
    QPushButton* NavigationButton(QWidget* parent, const QString& name, const QString& picture, bool grayed);
    void BuildPageButtons(QWidget* parent);
    void OnPageClicked(QPushButton* sender, int link);

    QList<QPushButton*> m_pages;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_update = nullptr;
};
