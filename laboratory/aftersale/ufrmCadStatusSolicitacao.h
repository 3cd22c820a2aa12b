#pragma once
#include "core/ufrmCad_SP.h"

#include <QColor>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TIntegerEdt;

// The statuses of warranty requests: which ones end a request, the colour of
// the dot the request list shows and the order of that list.
class TfrmCadStatusSolicitacao : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadStatusSolicitacao(QWidget* parent = nullptr);

    // The dot colours in the order their position is stored (dsCor 0 to 5).
    struct Cor {
        QString nome;
        QColor cor;
    };
    static const QList<Cor>& Cores();

    QLineEdit* EdtDescricao;
    QCheckBox* chkFinaliza;
    QComboBox* cbCor;
    TIntegerEdt* edtOrdem;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
};
