#pragma once
#include "Atualizacao.h"
#include "LabelClicavel.h"
#include "ufrmSimples.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <optional>

// "Nova Versão": offers the newer mandatory version found by the main
// window's periodic check.
class TfrmNovasAtualizacoes : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmNovasAtualizacoes(QWidget* parent = nullptr);

    // The version row handed over by the caller (none: "Atualizar" does nothing).
    std::optional<VersaoDisponivel> qry;

    QPlainTextEdit* memo;
    QPushButton* btnAtualizar;
    TLabelClicavel* lblInstalarDepois;
    QProgressBar* ProgressBar1;

    void btnAtualizarClick();

protected:
    void FormShow() override;
};
