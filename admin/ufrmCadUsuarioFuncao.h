#pragma once
#include "core/ufrmCad_SubDetalhe.h"

// The users of each job function. A user has at most one function: ticking
// him under another function moves him there, unticking leaves him without.
// Only the changed ticks are written, all in one transaction.
class TfrmCadUsuarioFuncao : public TfrmCad_SubDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadUsuarioFuncao(QWidget* parent = nullptr);

    void MontaGrupos() override;
    void MontaSubDetalhes(bool SomenteSelecionadas) override;
    void SetInsert() override;
    void SetDelete() override;

protected:
    void FormClose(QCloseEvent* e) override;
};
