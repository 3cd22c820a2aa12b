#include "CodigoCarne.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "core/ufrmSimples.h"
#include "receivables/ledger/Carne.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"

#include <QSignalBlocker>

TCodigoCarne::TCodigoCarne(TfrmSimples* form, std::function<void(const QString&)> carrega)
    : TButtonedEdit(form), m_carrega(std::move(carrega)) {
    setNome(QStringLiteral("edtCodigo"));
    setReadOnly(false);
    setProperty("EnterAsTab", false);
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& t) { Tipo = recebiveis::RetornaTipoCarne(t.trimmed()); });
    connect(this, &QLineEdit::returnPressed, this,
            [this, form] { form->Evento([this] { KeyDown(); }); });
    connect(this, &TButtonedEdit::RightButtonClick, this,
            [this, form] { form->Evento([this] { RightButtonClick(); }); });
}

void TCodigoCarne::KeyDown() {
    // A sale's number alone is taken for its booklet, which is what the clerk has in hand.
    if (Tipo < 0) {
        const QString t = text().trimmed();
        bool numero = false;
        const qint64 cdVenda = t.toLongLong(&numero);
        if (numero && cdVenda > 0 &&
            !Local->Volte(QStringLiteral("SELECT idVenda FROM tbgVenda WHERE cdVenda = :cd"),
                          QStringLiteral("idVenda"), Binds{{QStringLiteral("cd"), cdVenda}},
                          QVariant())
                     .isNull()) {
            setText(QStringLiteral("%1-1").arg(cdVenda));
        } else {
            Local->MSG_OK(MsgCodigoInvalido);
            setFocus();
            return;
        }
    }
    m_carrega(text().trimmed());
}

void TCodigoCarne::RightButtonClick() {
    TfrmLocalizaVendaDuplicata f;
    if (Local->ShowModal(f) != mrOk) return;
    setText(QStringLiteral("%1-%2").arg(f.ChaveCD).arg(f.flVenda ? 1 : 2));
    m_carrega(text());
}

void TCodigoCarne::Mostra(const QString& cdCarne, int tipo) {
    const QSignalBlocker b(this);
    setText(cdCarne);
    Tipo = tipo;
}
