#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class TAbaLinhas;

// The call scripts: a title, a flag that leaves the script out of new calls,
// and the ordered questions every post-sale call asks. The script and its
// questions are saved as one; a question keeps its key while it stays, so the
// answers calls gave to it keep pointing at it.
class TfrmCadScriptAtendimento : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadScriptAtendimento(QWidget* parent = nullptr);

    QLineEdit* edtTitulo;      // "Identificador do Script:"
    QCheckBox* chkDesativado;  // "Questionário desativado"
    TAbaLinhas* abaPerguntas;  // the questions, written with the script
    QLineEdit* edtPergunta;    // "Pergunta (500):"
    QCheckBox* chkNPS;         // "Questão NPS"
    QTreeWidget* lsvPerguntas; // "Ordem", "Pergunta", "Tipo da Avaliação"

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;

    // How a question is evaluated, as its list and its search name it.
    static QString TipoAvaliacao(bool nps);
};
