#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QLineEdit;
class QPushButton;
class RadioGroup;

// What the sale-corrections report covers, read once from the panel.
struct TFiltroCorrecoes {
    TPeriodo Periodo;
    // The ticked stores, or every store the user may see.
    QList<int> Lojas;
    QList<int> Status;
    QList<int> Usuarios;
};

// The sale-correction requests of a period, grouped by store, and their
// counts by state per store and per requesting user.
class TfrmImpCorrecaoVenda : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpCorrecaoVenda(QWidget* parent = nullptr);

    // Options of rgTipo, in order.
    enum Tipo { Todos, Analitico, Resumos };
    static const report::Columns ColunasAnalitico;
    static const report::Columns ColunasResumoLoja;
    static const report::Columns ColunasResumoUsuario;

    QLineEdit* edtIni;
    QLineEdit* edtFim;
    TListaFiltro* clbStatus;
    TListaFiltro* clbUsuario;
    RadioGroup* rgTipo;
    QPushButton* btnVer;

    db::Query* qryAnalitico;
    db::Query* qryResumoLoja;
    db::Query* qryResumoUsuario;
    TFiltroCorrecoes Selecao;
    // The report's headings: "Lojas: ...", "Status: ...".
    QString LojaF, StatusF;

    // Reads the panel and opens the three datasets; false after a date's message.
    bool Prepara() override;

protected:
    // The report type shows the detail, the summaries or both.
    void EscolhePaginas() override;

private:
    void Abre(db::Query* q, const QString& sql);
};
