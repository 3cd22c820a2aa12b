#pragma once
#include "core/ufrmCad_SP.h"

class QLabel;
class QLineEdit;

// What tells one product classification (group, brand, model, manufacturer,
// material) from another: its table, its name column, the procedures, the
// search entry and the list column.
struct DefinicaoClassificacao {
    QString objectName;    // the form's object name
    QString titulo;        // window caption
    QString tabela;        // tbgMarca
    QString chave;         // idMarca
    QString nome;          // nmMarca
    int tamanhoNome = 100; // characters the name edit takes
    QString edtNome;       // object name of the name edit
    QString rotulo;        // caption beside the name edit
    QString spInsere, spAltera, spExclui;
    QString localiza;             // title of the search entry by name
    QString nomeObrigatorio = {}; // message when a blank name is refused; empty: no check
    QString colunaTitulo;
    int colunaLargura = 250;
    // The list shows the name under the column title as an alias (brands,
    // models, manufacturers) instead of the name field itself.
    bool colunaComoAlias = false;
};

// A classification registration: a list of names searched by name, one name
// edit on the data tab, the table's three procedures. The five forms differ
// only by their DefinicaoClassificacao; groups add their flags through the
// three Extras hooks.
class TfrmCadClassificacao : public TfrmCad_SP {
    Q_OBJECT
public:
    QLineEdit* edtNome; // also published under the form's own name (edtNmMarca, ...)
    QLabel* lblNome;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    void tbtGravaClick() override;

    const DefinicaoClassificacao& Definicao() const { return m_def; }

protected:
    TfrmCadClassificacao(DefinicaoClassificacao def, QWidget* parent);
    // Further list columns (", X.col, ..."), procedure parameters and fields.
    virtual QString ColunasExtras() const { return {}; }
    virtual void ParametrosExtras(db::StoredProc&) {}
    virtual void CamposExtras() {}
    // Where groups put their check boxes, below the name.
    QWidget* painelCampos;

private:
    void parametros(db::StoredProc& sp);
    DefinicaoClassificacao m_def;
};
