#include "PainelBusca.h"
#include "core/CamposCadastro.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TButtonedEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace recebiveis {

QStringList PainelBusca::OpcoesDeBusca() const {
    QStringList t;
    for (int i = 0; i < cmbLocalizaPor->count(); ++i) t << cmbLocalizaPor->itemText(i);
    return t;
}

void PainelBusca::Busca(int opcao, const QString& texto) {
    cmbLocalizaPor->setCurrentIndex(opcao);
    bedtCodigo->setText(texto);
    emit bedtCodigo->returnPressed();
}

int PainelBusca::Encontrados() const {
    return m_resultados && m_resultados->Active() ? m_resultados->RecordCount() : 0;
}

void PainelBusca::MontaPainelBusca(QWidget* form, db::Query* qry, const QStringList& opcoes,
                                   const QString& rotuloOpcao, const QString& rotuloCodigo,
                                   const QList<QPushButton*>& botoes,
                                   const QStringList& colunasFaturas) {
    m_resultados = qry;
    cmbLocalizaPor = new QComboBox(form);
    cmbLocalizaPor->setObjectName(QStringLiteral("cmbLocalizaPor"));
    cmbLocalizaPor->addItems(opcoes);
    bedtCodigo = new TButtonedEdit(form);
    bedtCodigo->setNome(QStringLiteral("bedtCodigo"));
    bedtCodigo->setReadOnly(false);
    bedtCodigo->setProperty("EnterAsTab", false);
    MaiusculasAoDigitar(bedtCodigo);
    QTabWidget* abas = PageControl1 = new QTabWidget(form);
    abas->setObjectName(QStringLiteral("PageControl1"));
    tbsResultados = new QWidget;
    tbsResultados->setObjectName(QStringLiteral("tbsResultados"));
    dbg = new DBGrid(tbsResultados);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setQuery(qry);
    (new QVBoxLayout(tbsResultados))->addWidget(dbg);
    abas->addTab(tbsResultados, QStringLiteral("Resultados"));
    if (!colunasFaturas.isEmpty()) {
        tbsFaturas = new QWidget;
        tbsFaturas->setObjectName(QStringLiteral("tbsFaturas"));
        lsvFaturas = NovaLista(tbsFaturas, "lsvFaturas", colunasFaturas);
        (new QVBoxLayout(tbsFaturas))->addWidget(lsvFaturas);
        abas->addTab(tbsFaturas, QStringLiteral("Faturas"));
        QObject::connect(abas, &QTabWidget::currentChanged, form, [abas, qry](int i) {
            if (i == 0 || (qry->Active() && !qry->IsEmpty())) return;
            const QSignalBlocker b(abas);
            abas->setCurrentIndex(0);
        });
    }

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(rotuloOpcao, form), 0, 0);
    topo->addWidget(new QLabel(rotuloCodigo, form), 0, 1);
    topo->addWidget(cmbLocalizaPor, 1, 0);
    topo->addWidget(bedtCodigo, 1, 1);
    topo->setColumnStretch(1, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    for (QPushButton* b : botoes) {
        b->setAutoDefault(false);
        baixo->addWidget(b);
    }
    auto* l = new QVBoxLayout(form);
    l->addLayout(topo);
    l->addWidget(abas, 1);
    l->addLayout(baixo);
}

void ColunasBuscaVendaDuplicata(DBGrid* dbg) {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("TIPO"), QStringLiteral("Tipo"), 80});
    dbg->addColumn({QStringLiteral("CD"), QStringLiteral("Código"), 65});
    dbg->addColumn({QStringLiteral("Data"), QStringLiteral("Data"), 75,
                    Qt::AlignLeft | Qt::AlignVCenter, db::ColumnFormat::Date});
    dbg->addColumn({QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), 300});
    dbg->addColumn({QStringLiteral("vlTotal"), QStringLiteral("Valor"), 100,
                    Qt::AlignRight | Qt::AlignVCenter, db::ColumnFormat::Money});
}

} // namespace recebiveis
