/*
 * A modal dialog that asks for a favourite's name and address. ask fills the fields and the button
 * caption and runs the dialog until it closes. The button and Enter in the address field both go
 * through cmdAddClick, which accepts only when both trimmed texts are non-empty. Callers read
 * name() and address() after ask returns true.
 */
#include "discovery/ui/TfrmFavoriteAdd.h"

#include "dialogs/MessageBox.h"
#include "discovery/Favourites.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmFavoriteAdd::TfrmFavoriteAdd(bool dayBeforeMonth, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFavoriteAdd"));
    // The caption comes from the same wording as the other favourites dialogs, so it matches the
    // spelling for the date format.
    setWindowTitle(FavouriteWording::For(dayBeforeMonth).dialogCaption);
    setModal(true);
    m_txtName = new QLineEdit(this);
    m_txtAddress = new QLineEdit(this);
    m_cmdAdd = new QPushButton(tr("Add"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* form = new QFormLayout;
    form->addRow(tr("Name"), m_txtName);
    form->addRow(tr("IP Address"), m_txtAddress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdAdd);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_cmdAdd, &QPushButton::clicked, this, &TfrmFavoriteAdd::cmdAddClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the name moves on to the address; Enter in the address confirms.
    connect(m_txtName, &QLineEdit::returnPressed, m_txtAddress, [this] { m_txtAddress->setFocus(); });
    connect(m_txtAddress, &QLineEdit::returnPressed, this, &TfrmFavoriteAdd::cmdAddClick);
}

bool TfrmFavoriteAdd::ask(const QString& buttonCaption, const QString& name, const QString& address)
{
    m_cmdAdd->setText(buttonCaption);
    m_txtName->setText(name);
    m_txtAddress->setText(address);
    m_txtName->setFocus();
    // A zero-delay timer fires only once exec's event loop is running, that is after the dialog
    // has appeared; isVisible keeps it silent if the dialog has already closed. One signal is
    // queued for each call to ask.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            Q_EMIT shown();
    });
    return exec() == QDialog::Accepted;
}

QString TfrmFavoriteAdd::name() const
{
    return m_txtName->text().trimmed();
}

QString TfrmFavoriteAdd::address() const
{
    return m_txtAddress->text().trimmed();
}

void TfrmFavoriteAdd::cmdAddClick()
{
    // The trimmed texts are checked, so a field holding only spaces counts as empty. The dialog
    // stays open, and focus returns to the empty field.
    if (name().isEmpty()) {
        MessageBox::show(this, windowTitle(), tr("You must enter a Name"), QMessageBox::Information);
        m_txtName->setFocus();
        return;
    }
    if (address().isEmpty()) {
        MessageBox::show(this, windowTitle(), tr("You must enter an IP Address"), QMessageBox::Information);
        m_txtAddress->setFocus();
        return;
    }
    accept();
}
