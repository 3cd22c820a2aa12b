#include "ufrmFinalizacaoOSMultiplas.h"
#include "FiltrosOS.h"
#include "ListaOS.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
enum PapelFinalizacao { FinEtapa = Qt::UserRole + 1, FinStatus, FinSolicitante };
} // namespace

TfrmFinalizacaoOSMultiplas::TfrmFinalizacaoOSMultiplas(QWidget* parent)
    : TfrmSimples(parent), qryDados(DM->ADOConnection1) {
    setObjectName(u"frmFinalizacaoOSMultiplas"_s);
    setWindowTitle(u"Finalização de Os - múltiplas"_s);
    using C = TFiltroOS::Campo;
    Filtro = new TFiltroOS({.titulo = u"Filtros"_s,
                            .campos = {{C::Inicio, 0, 0},
                                       {C::Fim, 0, 1},
                                       {C::Loja, 0, 2},
                                       {C::Unidade, 0, 3},
                                       {C::Centro, 1, 0, 2},
                                       {C::Atividade, 1, 2},
                                       {C::Status, 1, 3},
                                       {C::Solicitante, 2, 0, 2}},
                            .legendaFechada = false,
                            .textoSolicitante = u"NomeEUsuario"_s,
                            // The store picked is the order's own, not its sale's.
                            .lojaDaOS = true},
                           this);
    btnFiltrar = NovoBotaoAcao(Filtro, "btnFiltrar", u"Filtrar"_s);
    Filtro->Grade()->addWidget(btnFiltrar, 5, 3);

    LSV = NovaLista(this, "LSV",
                    {u"Nº OS"_s, u"Nº Venda"_s, u"Dt. Solicitação"_s, u"Loja Solicitante"_s,
                     u"Status OS"_s, u"Atividade Atual"_s, u"Cliente"_s,
                     u"Centro de Responsabilidade"_s, u"Solicitante"_s});
    btnFinalizar = NovoBotaoAcao(this, "btnFinalizar", u"Finalizar"_s);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(NovoTitulo(this, u"FINALIZAÇÃO DE OS"_s));
    lay->addWidget(Filtro);
    lay->addWidget(LSV, 1);
    lay->addWidget(btnFinalizar, 0, Qt::AlignRight);
    resize(980, 560);

    Liga(btnFiltrar, &QPushButton::clicked, &TfrmFinalizacaoOSMultiplas::btnFiltrarClick);
    Liga(btnFinalizar, &QPushButton::clicked, &TfrmFinalizacaoOSMultiplas::btnFinalizarClick);
}

void TfrmFinalizacaoOSMultiplas::FormShow() {
    TfrmSimples::FormShow();
    const TPeriodo mes =
            TCampoPeriodo::Padrao(TPadraoPeriodo::MesCorrente, Local->dtServidor.date());
    Filtro->edtInicio->setText(mes.Inicio.toString(u"dd/MM/yyyy"_s));
    Filtro->edtFim->setText(mes.Fim.toString(u"dd/MM/yyyy"_s));
    Filtro->Monta();
    MontaLista();
}

void TfrmFinalizacaoOSMultiplas::btnFiltrarClick() { MontaLista(); }

void TfrmFinalizacaoOSMultiplas::MontaLista() {
    lab::FiltroOS f;
    if (!Filtro->Le(f)) return;
    f.visibilidade = lab::VisibilidadeOS::LojasECentro;
    f.idUsuario = Local->idUsuario;
    f.idLojaAtual = Local->idLoja;
    const lab::ConsultaOS c = lab::MontaConsultaOS(DM->ADOConnection1->dialect(), f);
    qryDados.Close();
    qryDados.Parameters = c.params;
    qryDados.SQL.setText(c.sql);
    Local->AbreConexao(qryDados);
    LSV->clear();
    auto campo = [this](const char* nome) { return qryDados.FieldByName(QLatin1String(nome)); };
    for (qryDados.First(); !qryDados.Eof(); qryDados.Next()) {
        auto* item = new QTreeWidgetItem(LSV);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, Qt::UserRole, campo("idOS").AsLargeInt());
        item->setData(0, FinEtapa, campo("idWorkflowAtividade").AsLargeInt());
        item->setData(0, FinStatus, campo("idStatusOS").AsInteger());
        item->setData(0, FinSolicitante, campo("idUsuario").AsLargeInt());
        const QStringList textos = {campo("cdOS").AsString().trimmed(),
                                    campo("cdVenda").AsString().trimmed(),
                                    campo("dtOS").AsDate().toString(u"dd/MM/yyyy"_s),
                                    campo("nmLojaOS").AsString().trimmed(),
                                    campo("nmStatusOS").AsString().trimmed(),
                                    campo("nmAtividade").AsString().trimmed(),
                                    campo("nmPaciente").AsString().trimmed(),
                                    campo("nmCentro").AsString().trimmed(),
                                    campo("NomeEUsuario").AsString().trimmed()};
        for (int i = 0; i < textos.size(); ++i) item->setText(i, textos[i]);
    }
    qryDados.Close();
}

QList<lab::OSListada> TfrmFinalizacaoOSMultiplas::Marcadas() const {
    QList<lab::OSListada> out;
    for (int i = 0; i < LSV->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = LSV->topLevelItem(i);
        if (it->checkState(0) != Qt::Checked) continue;
        out << lab::OSListada{it->data(0, Qt::UserRole).toLongLong(), it->text(0),
                              it->data(0, FinEtapa).toLongLong(), it->data(0, FinStatus).toInt(),
                              it->data(0, FinSolicitante).toLongLong()};
    }
    return out;
}

void TfrmFinalizacaoOSMultiplas::btnFinalizarClick() {
    const QList<lab::OSListada> lista = Marcadas();
    if (lista.isEmpty()) {
        RecusaCampo(u"Selecione as OS que deseja Finalizar"_s, LSV, true);
        return;
    }
    // Finishing cannot be undone from here: ask once, naming how many.
    if (Local->MSG_SIM_NAO(u"Confirma a finalização de %1 OS ?"_s.arg(lista.size())) != mrYes)
        return;
    try {
        lab::FinalizaOS(*DM->ADOConnection1, lista, {Local->idLoja, Local->idUsuario});
    } catch (const std::exception& e) {
        // Nothing of the batch was written; the ticks stay for another try.
        Local->MSG_OK(u"Erro ao Finalizar OS\n"_s + ivelo::exceptionMessage(e), true);
        return;
    }
    Local->MSG_OK(u"OS Finalizadas com Sucesso!"_s);
    MontaLista();
}
