#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QLineEdit;
class QPlainTextEdit;
class TAbaAtribuicao;

// Responsibility centres: the places that do the laboratory's work, with the
// activities each performs and the laboratory operations it grants its users.
class TfrmCadCentroResponsabilidade : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadCentroResponsabilidade(QWidget* parent = nullptr);

    QLineEdit* edtCodigo; // given by the database, read-only
    QLineEdit* edtNome;
    QPlainTextEdit* mmoDescricao;
    TAbaAtribuicao* tbsAtividades; // list lsvAtividades
    TAbaAtribuicao* tbsOperacoes;  // list lsvOperacoes

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
};
