#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

// The goal competences, newest first: a new month is generated with the
// goals of every store; a double click shows the goals of the stores the user
// may see, and a double click on a store changes its three amounts.
class TfrmCompetenciasMeta : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmCompetenciasMeta(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QTreeWidget* lvLojas; // the competences
    QWidget* pnlNovo;
    QLineEdit* edtNovaCompetencia;
    QPushButton* btnGerar;
    QWidget* pnlDados;
    QTreeWidget* lvDados; // the store goals of one competence
    QPushButton* btnVoltar;
    db::Query* qryCompetencias;
    db::Query* qryMetas;
    db::StoredProc SPICompetencia;
    db::StoredProc SPU;

    void MontaCompetencias();
    void MontaMetas();
    void btnGerarClick();
    void lvLojasDblClick();
    void btnVoltarClick();
    void lvDadosDblClick();

protected:
    void FormShow() override;
    // A double click anywhere on a list, on a row or not, is the list's.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_idCompetencia = 0;
    QString m_cdCompetencia;
    double m_prStandart = 0, m_prPremium = 0, m_prMaster = 0;
};
