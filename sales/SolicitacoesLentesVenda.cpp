#include "SolicitacoesLentesVenda.h"
#include "core/DM.h"
#include "core/FormRegistry.h"
#include "core/Local.h"
#include "core/SolicitacaoLentes.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

TSolicitacoesLentesVenda::TSolicitacoesLentesVenda(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fraSolicitacoesLentes"));
    qrySolicitacoes = new db::Query(DM->ADOConnection1, this);
    auto* titulo = new QLabel(QStringLiteral("SOLICITAÇÕES DE LENTES"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    btnAdicionar = new QPushButton(QStringLiteral("  Adicionar"), this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnAdicionar->setAutoDefault(false);
    lsvSolicitacoes = new QTreeWidget(this);
    lsvSolicitacoes->setObjectName(QStringLiteral("lsvSolicitacoes"));
    lsvSolicitacoes->setRootIsDecorated(false);
    lsvSolicitacoes->setHeaderLabels({QStringLiteral("OS"), QStringLiteral("Status"),
                                      QStringLiteral("Dt. Solicitação"), QStringLiteral("Paciente"),
                                      QStringLiteral("Médico"), QStringLiteral("Loja")});
    lblLegenda = new QLabel(
            QStringLiteral(
                    "Não Atendida    Atendida    Pendente    Rejeitada    Pendente de Autorização"),
            this);
    lblLegenda->setObjectName(QStringLiteral("lblLegenda"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(titulo);
    topo->addStretch();
    topo->addWidget(btnAdicionar);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(topo);
    lay->addWidget(lsvSolicitacoes, 1);
    lay->addWidget(lblLegenda);

    connect(btnAdicionar, &QPushButton::clicked, this,
            [this] { executa([this] { btnAdicionarClick(); }); });
    connect(lsvSolicitacoes, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { executa([this, item] { AbreSolicitacao(item); }); });
}

void TSolicitacoesLentesVenda::executa(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        TfrmSimples::TrataExcecao(e);
    }
}

void TSolicitacoesLentesVenda::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    btnAdicionar->setEnabled(FormRegistry::instance().contains(QLatin1String(FormularioLentes)));
}

void TSolicitacoesLentesVenda::MontaSolicitacoes() {
    btnAdicionar->setEnabled(FormRegistry::instance().contains(QLatin1String(FormularioLentes)));
    lsvSolicitacoes->clear();
    qrySolicitacoes->Close();
    qrySolicitacoes->Parameters.Clear();
    qrySolicitacoes->SQL.setText(
            QStringLiteral("SELECT OS.idOS, OS.cdOS, OS.dtOS, OS.nmPaciente, OS.idStatusOS, "
                           "S.nmStatusOS, PM.nmPessoa AS nmMedico, M.cdCRM, L.nmLoja "
                           "FROM labOS OS "
                           "LEFT JOIN labStatusOS S ON S.idStatusOS = OS.idStatusOS "
                           "LEFT JOIN tbgMedico M ON M.idMedico = OS.idMedico "
                           "LEFT JOIN tbgPessoa PM ON PM.idPessoa = M.idPessoa "
                           "LEFT JOIN vwLoja L ON L.idLoja = OS.idLoja "
                           "WHERE OS.idVenda = :v ORDER BY OS.idOS"));
    qrySolicitacoes->ParamByName(QStringLiteral("v")).Value = Venda.idVenda;
    Local->AbreConexao(*qrySolicitacoes);
    auto campo = [this](const char* nome) {
        return qrySolicitacoes->FieldByName(QLatin1String(nome));
    };
    for (qrySolicitacoes->First(); !qrySolicitacoes->Eof(); qrySolicitacoes->Next()) {
        auto* item = new QTreeWidgetItem(lsvSolicitacoes);
        item->setData(0, Qt::UserRole, campo("idOS").AsInteger());
        item->setData(1, Qt::UserRole, campo("idStatusOS").AsInteger());
        item->setText(0, campo("cdOS").AsString().trimmed());
        item->setText(1, campo("nmStatusOS").AsString().trimmed());
        item->setText(2, campo("dtOS").IsNull() ? QString()
                                                : campo("dtOS").AsDateTime().toString(
                                                          QStringLiteral("dd/MM/yyyy HH:mm")));
        item->setText(3, campo("nmPaciente").AsString().trimmed());
        const QString medico = campo("nmMedico").AsString().trimmed();
        item->setText(4, medico.isEmpty() ? QString()
                                          : medico + QStringLiteral(" - ") +
                                                    campo("cdCRM").AsString().trimmed());
        item->setText(5, campo("nmLoja").AsString().trimmed());
    }
}

std::unique_ptr<QWidget> TSolicitacoesLentesVenda::formularioLentes() {
    std::unique_ptr<QWidget> w(
            FormRegistry::instance().create(QLatin1String(FormularioLentes), window()));
    if (!qobject_cast<QDialog*>(w.get()) || !dynamic_cast<ISolicitacaoLentes*>(w.get()))
        throw ivelo::Exception(
                QStringLiteral("O formulário de solicitação de lentes não pôde ser aberto."));
    return w;
}

void TSolicitacoesLentesVenda::btnAdicionarClick() {
    std::unique_ptr<QWidget> w = formularioLentes();
    auto* form = qobject_cast<QDialog*>(w.get());
    auto* lentes = dynamic_cast<ISolicitacaoLentes*>(w.get());
    NovaSolicitacaoLentes d;
    d.idVenda = Venda.idVenda;
    d.cdVenda = Venda.cdVenda;
    d.comprador = Venda.nmPessoa;
    d.paciente = Venda.Cliente;
    d.dtConsulta = Local->dtServidor;
    d.idLojaOS = Venda.idLoja;
    if (!lentes->IniciaInclusao(d)) return;
    form->setWindowTitle(QStringLiteral("Solicitação de Lentes"));
    if (Local->ShowModal(*form) == mrOk) MontaSolicitacoes();
}

void TSolicitacoesLentesVenda::AbreSolicitacao(QTreeWidgetItem* item) {
    if (!item) return;
    std::unique_ptr<QWidget> w = formularioLentes();
    dynamic_cast<ISolicitacaoLentes*>(w.get())->IniciaVisualizacao(
            item->data(0, Qt::UserRole).toInt());
    w->setWindowTitle(QStringLiteral("Solicitação de Lentes"));
    Local->ShowModal(*qobject_cast<QDialog*>(w.get()));
}
