#pragma once
#include "core/ufrmCad_SubDetalhe.h"

// The users of each permission group. Only the changed ticks are written,
// and only by a user who holds the right to change memberships at that moment.
class TfrmCadUsuarioGrupo : public TfrmCad_SubDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadUsuarioGrupo(QWidget* parent = nullptr);

    void MontaGrupos() override;
    void MontaSubDetalhes(bool SomenteSelecionadas) override;
    void SetInsert() override;
    void SetDelete() override;
    void BtnGravarClick() override;

protected:
    void FormClose(QCloseEvent* e) override;
};
