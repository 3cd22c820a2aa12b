#include "ufrmRelacionamentoCliente.h"
#include "AbaCobranca.h"
#include "AbaFeedback.h"
#include "AbaScript.h"
#include "PosVendaLista.h"
#include "ufrmLocalizaVenda.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardaPaginas.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString MascaraCPFCliente = u"!999.999.999-99;0;_"_s;

// The status pictures by nnImagem: pending, refused, finished.
QIcon iconeStatus(int imagem) {
    static const QColor cores[] = {QColor(0xF1, 0x9E, 0x1D), QColor(0xBD, 0x09, 0x27),
                                   QColor(0x65, 0xA6, 0x53)};
    QPixmap p(10, 10);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(cores[imagem >= 0 && imagem < 3 ? imagem : 0]);
    pintor.setPen(Qt::NoPen);
    pintor.drawEllipse(0, 0, 10, 10);
    return QIcon(p);
}

QLineEdit* campoCliente(QWidget* pai, const char* nome, const QString& dica,
                        const QString& mascara = {}) {
    QLineEdit* e = mascara.isEmpty() ? NovoEdit(pai, nome, dica)
                                     : NovoEditMascara(pai, nome, dica, mascara);
    e->setReadOnly(true);
    return e;
}

QString textoData(const QVariant& v, const QString& formato) {
    const QDateTime d = v.toDateTime();
    return d.isValid() ? d.toString(formato) : QString();
}

} // namespace

TfrmRelacionamentoCliente::TfrmRelacionamentoCliente(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmRelacionamentoCliente"_s);
    setWindowTitle(u"Central de Atendimento - Pós Venda"_s);
    qryVendas = new db::Query(DM->ADOConnection1, this);
    qryVendas->setObjectName(u"qryVendas"_s);

    PGC = new QTabWidget(this);
    PGC->setObjectName(u"PGC"_s);
    auto pagina = [this](const char* nome, const QString& titulo) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(nome));
        PGC->addTab(w, titulo);
        return w;
    };
    tbsLista = pagina("tbsLista", u"Lista"_s);
    tbsScript = new TAbaScript(this);
    tbsScript->setObjectName(u"tbsScript"_s);
    PGC->addTab(tbsScript, u"Script"_s);
    tbsFeedback = new TAbaFeedback(this);
    tbsFeedback->setObjectName(u"tbsFeedback"_s);
    PGC->addTab(tbsFeedback, u"Feedback"_s);
    tbsFaturas = pagina("tbsFaturas", u"Faturas"_s);
    tbsCobranca = new TAbaCobranca(this);
    tbsCobranca->setObjectName(u"tbsCobranca"_s);
    PGC->addTab(tbsCobranca, u"Cobrança"_s);
    tbsHistorico = pagina("tbsHistorico", u"Histórico"_s);

    // ------------------------------------------------------------ Lista
    cmbLoja = NovoCombo(tbsLista, "cmbLoja", u"Loja"_s);
    cmbUnidade = NovoCombo(tbsLista, "cmbUnidade", u"Unidade"_s);
    chkAtendimento = NovaCaixa(tbsLista, "chkAtendimento", u"Somente Atendimento"_s);
    iedtVenda = NovoCampo<TIntegerEdt>(tbsLista, "iedtVenda", u"Cód. Venda"_s);
    iedtVenda->setProperty("EnterAsTab", false);
    btnProcuraVenda = NovoBotao(tbsLista, "btnProcuraVenda",
                                u"Clique Aqui Para Buscar Por outros Formas a Venda"_s, u"..."_s);
    cmbStatus = NovoCombo(tbsLista, "cmbStatus", u"Status pós venda"_s);
    chkInsatisfacao = NovaCaixa(tbsLista, "chkInsatisfacao", u"Vendas com insatisfação"_s);
    cmbFeedback = NovoCombo(tbsLista, "cmbFeedback", u"Feedback"_s);
    cmbFeedback->addItems({u"TODOS"_s, u"POSITIVO"_s, u"NEGATIVO"_s, u"SEM FEEDBACK"_s});
    chkFiltroData = NovaCaixa(tbsLista, "chkFiltroData", u"Filtrar por Data da Venda"_s);
    edtInicio = TFiltroRelatorio::CriaEditData(tbsLista, u"edtInicio"_s);
    edtFinal = TFiltroRelatorio::CriaEditData(tbsLista, u"edtFinal"_s);
    edtInicio->setEnabled(false);
    edtFinal->setEnabled(false);
    Button1 = NovoBotaoAcao(tbsLista, "Button1", u"Localizar"_s);
    dbgVendas = new DBGrid(tbsLista);
    dbgVendas->setObjectName(u"dbgVendas"_s);
    dbgVendas->setQuery(qryVendas);
    dbgVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* filtros = new QGridLayout;
    Celula(filtros, 0, 0, u"Loja:"_s, cmbLoja);
    Celula(filtros, 0, 1, u"Unidade:"_s, cmbUnidade);
    filtros->addWidget(chkAtendimento, 1, 2);
    Celula(filtros, 0, 3, u"Cód. Venda:"_s, ComBotao(iedtVenda, btnProcuraVenda));
    Celula(filtros, 1, 0, u"Status pós venda:"_s, cmbStatus);
    filtros->addWidget(chkInsatisfacao, 3, 1);
    Celula(filtros, 1, 2, u"Feedback:"_s, cmbFeedback);
    auto* datas = new QHBoxLayout;
    datas->addWidget(chkFiltroData);
    datas->addWidget(edtInicio);
    datas->addWidget(edtFinal);
    filtros->addLayout(datas, 4, 0, 1, 3);
    filtros->addWidget(Button1, 4, 3);
    filtros->setColumnStretch(0, 1);
    filtros->setColumnStretch(1, 1);
    auto* legenda = new QHBoxLayout;
    legenda->addWidget(new QLabel(u"Legendas:"_s, tbsLista));
    const QString textosLegenda[] = {u"Pendente"_s, u"Rejeitada"_s, u"Concluída"_s};
    for (int i = 0; i < 3; ++i) {
        auto* icone = new QLabel(tbsLista);
        icone->setPixmap(iconeStatus(i).pixmap(10, 10));
        legenda->addWidget(icone);
        legenda->addWidget(new QLabel(textosLegenda[i], tbsLista));
    }
    legenda->addStretch();
    auto* lista = new QVBoxLayout(tbsLista);
    lista->addLayout(filtros);
    lista->addWidget(dbgVendas, 1);
    lista->addLayout(legenda);

    // ------------------------------------------------------------ Script
    gbCliente = new QGroupBox(u"Dados do Cliente:"_s, this);
    gbCliente->setObjectName(u"gbCliente"_s);
    edtCodigo = campoCliente(gbCliente, "edtCodigo", u"Código"_s);
    edtDataVenda = campoCliente(gbCliente, "edtDataVenda", u"Data da Venda"_s);
    edtSexo = campoCliente(gbCliente, "edtSexo", u"Sexo"_s);
    edtNome = campoCliente(gbCliente, "edtNome", u"Nome"_s);
    edtCPF = campoCliente(gbCliente, "edtCPF", u"CPF"_s, MascaraCPFCliente);
    edtFavorecido = campoCliente(gbCliente, "edtFavorecido", u"Favorecido"_s);
    edtCelular1 = campoCliente(gbCliente, "edtCelular1", u"Celular 1"_s, MascaraCelular);
    edtEmail = campoCliente(gbCliente, "edtEmail", u"Email"_s);
    edtTelefoneFixo = campoCliente(gbCliente, "edtTelefoneFixo", u"Telefone Fixo"_s, MascaraFixo);
    edtCelular2 = campoCliente(gbCliente, "edtCelular2", u"Celular 2"_s, MascaraCelular);
    auto* g = new QGridLayout(gbCliente);
    Celula(g, 0, 0, u"Código:"_s, edtCodigo);
    Celula(g, 0, 1, u"Data da Venda:"_s, edtDataVenda);
    Celula(g, 0, 2, u"Sexo:"_s, edtSexo);
    Celula(g, 1, 0, u"Nome:"_s, edtNome, 2);
    Celula(g, 1, 2, u"CPF:"_s, edtCPF);
    Celula(g, 2, 0, u"Favorecido:"_s, edtFavorecido, 2);
    Celula(g, 2, 2, u"Celular 1:"_s, edtCelular1);
    Celula(g, 3, 0, u"Email:"_s, edtEmail);
    Celula(g, 3, 1, u"Telefone Fixo:"_s, edtTelefoneFixo);
    Celula(g, 3, 2, u"Celular 2:"_s, edtCelular2);
    tbsScript->ColocaCliente(gbCliente);

    // ------------------------------------------------------------ Faturas and Histórico
    lsvFaturas = NovaLista(tbsFaturas, "lsvFaturas",
                           {u"Referência"_s, u"Vencimento"_s, u"Vl. Fatura"_s,
                            u"Forma de Pagamento"_s, u"Nosso Número"_s, u"Banco"_s, u"Pagamento"_s,
                            u"Vl. Pago"_s, u"Usuário"_s, u"Loja da Baixa"_s});
    auto* faturas = new QVBoxLayout(tbsFaturas);
    faturas->addWidget(new QLabel(u"Faturas da Venda:"_s, tbsFaturas));
    faturas->addWidget(lsvFaturas, 1);
    lsvHistorico = NovaLista(tbsHistorico, "lsvHistorico",
                             {u"Data"_s, u"Tipo"_s, u"Resumo"_s, u"Nome do Usuário"_s});
    lsvHistorico->header()->resizeSection(0, 110);
    lsvHistorico->header()->resizeSection(1, 160);
    lsvHistorico->header()->resizeSection(2, 380);
    (new QVBoxLayout(tbsHistorico))->addWidget(lsvHistorico);

    tbsScript->vendaAtual = [this] { return vendaAtendimento(); };
    tbsScript->aoEncerrar = [this] {
        PGC->setCurrentWidget(tbsLista);
        MontaVendas();
    };
    tbsScript->aoInsatisfacao = [this](int idVenda) {
        if (!qryVendas->Locate(u"idVenda"_s, idVenda)) return false;
        PGC->setCurrentWidget(tbsScript);
        return PGC->currentWidget() == tbsScript;
    };
    tbsFeedback->idVenda = [this] { return ChaveID; };
    tbsCobranca->idVenda = [this] { return ChaveID; };
    tbsCobranca->idStatusVenda = [this] {
        if (m_negociadas.contains(ChaveID)) return 2;
        return qryVendas->Active() && qryVendas->RecordCount() > 0
                       ? qryVendas->FieldByName(u"idStatus"_s).AsInteger()
                       : 0;
    };
    tbsCobranca->faturasAbertas = [this] {
        return qryVendas->Active() && qryVendas->RecordCount() > 0
                       ? qryVendas->FieldByName(u"qtAbertas"_s).AsInteger()
                       : 0;
    };
    tbsCobranca->marcaAcordo = [this] { m_negociadas.insert(ChaveID); };

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(PGC);

    new GuardaPaginas(PGC, [this](int) { return PGCChanging(); });
    Liga(PGC, &QTabWidget::currentChanged, [this](int indice) { aoMudarAba(indice); });
    Liga(cmbLoja, &QComboBox::activated, [this] {
        MontaUnidadesLoja();
        MontaVendas();
    });
    Liga(cmbUnidade, &QComboBox::activated, &TfrmRelacionamentoCliente::MontaVendas);
    Liga(cmbStatus, &QComboBox::activated, &TfrmRelacionamentoCliente::MontaVendas);
    Liga(chkAtendimento, &QCheckBox::clicked, &TfrmRelacionamentoCliente::MontaVendas);
    Liga(chkInsatisfacao, &QCheckBox::clicked, &TfrmRelacionamentoCliente::MontaVendas);
    Liga(iedtVenda, &QLineEdit::returnPressed, &TfrmRelacionamentoCliente::MontaVendas);
    Liga(btnProcuraVenda, &QToolButton::clicked, &TfrmRelacionamentoCliente::btnProcuraVendaClick);
    Liga(Button1, &QPushButton::clicked, &TfrmRelacionamentoCliente::Button1Click);
    Liga(chkFiltroData, &QCheckBox::toggled, [this](bool marcado) {
        edtInicio->setEnabled(marcado);
        edtFinal->setEnabled(marcado);
    });
    Liga(dbgVendas, &DBGrid::clicked, &TfrmRelacionamentoCliente::selecionaVenda);
    Liga(dbgVendas, &DBGrid::rowActivated, [this] {
        selecionaVenda();
        if (PGCChanging()) PGC->setCurrentWidget(tbsScript);
    });
    resize(980, 620);
}

void TfrmRelacionamentoCliente::FormShow() {
    TfrmSimples::FormShow();
    const TPeriodo mes =
            TCampoPeriodo::Padrao(TPadraoPeriodo::MesCorrente, Local->dtServidor.date());
    edtInicio->setText(mes.Inicio.toString(u"dd/MM/yyyy"_s));
    edtFinal->setText(mes.Fim.toString(u"dd/MM/yyyy"_s));
    MontaLojasUsuario();
    MontaUnidadesLoja();
    MontaStatusPosVenda();
    MontaVendas();
}

void TfrmRelacionamentoCliente::MontaLojasUsuario() {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q,
                  u"SELECT L.idLoja, L.nmLoja FROM vwLoja L JOIN segUsuarioLoja UL ON UL.idLoja = "
                  u"L.idLoja "
                  "WHERE UL.idPessoa = :usuario ORDER BY L.nmLoja"_s,
                  u"- TODAS AS LOJAS -"_s, u"idLoja"_s, u"nmLoja"_s, cmbLoja, Local->idLoja,
                  {{u"usuario"_s, Local->idUsuario}});
}

void TfrmRelacionamentoCliente::MontaUnidadesLoja() {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(
            &q,
            u"SELECT idUnidade, nmUnidade FROM tbgUnidade WHERE idLoja = :loja ORDER BY nmUnidade"_s,
            u"- TODAS AS UNIDADES -"_s, u"idUnidade"_s, u"nmUnidade"_s, cmbUnidade, 0,
            {{u"loja"_s, TGeral::ChaveComboBox(cmbLoja)}});
}

void TfrmRelacionamentoCliente::MontaStatusPosVenda() {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(
            &q,
            u"SELECT idStatusPosVenda, nmStatusPosVenda FROM comStatusPosVenda ORDER BY nmStatusPosVenda"_s,
            u"- EXIBIR TODOS -"_s, u"idStatusPosVenda"_s, u"nmStatusPosVenda"_s, cmbStatus);
    cmbStatus->addItem(u"Atendidas (SEM FEEDBACK)"_s, posvenda::StatusAtendidaSemFeedback);
}

void TfrmRelacionamentoCliente::MontaVendas() {
    posvenda::FiltroVendas f;
    f.Lembretes = flNotificando;
    f.Lojas = ChavesCombo(cmbLoja);
    f.idLoja = TGeral::ChaveComboBox(cmbLoja);
    f.idUnidade = TGeral::ChaveComboBox(cmbUnidade);
    f.SomenteAtendimento = chkAtendimento->isChecked();
    f.cdVenda = iedtVenda->Valor();
    f.idStatus = TGeral::ChaveComboBox(cmbStatus);
    f.SomenteInsatisfacao = chkInsatisfacao->isChecked();
    f.Feedback = static_cast<posvenda::FeedbackVendas>(qMax(0, cmbFeedback->currentIndex()));
    if (chkFiltroData->isChecked()) {
        f.Inicio = QDate::fromString(TextoMascara(edtInicio), u"dd/MM/yyyy"_s);
        f.Fim = QDate::fromString(TextoMascara(edtFinal), u"dd/MM/yyyy"_s);
    }
    m_negociadas.clear();
    posvenda::MontaConsultaVendas(*qryVendas, f);
    Local->AbreConexao(*qryVendas);
    MontaGradeVendas();
    selecionaVenda();
}

void TfrmRelacionamentoCliente::MontaGradeVendas() {
    dbgVendas->clearColumns();
    dbgVendas->addColumn({u"nnImagem"_s, u" "_s, 18});
    TGeral::AdicionaColuna(u"cdVenda"_s, u"Código"_s, 60, taLeftJustify, dbgVendas, 0);
    TGeral::AdicionaColuna(u"nmPessoa"_s, u"Cliente"_s, 250, taLeftJustify, dbgVendas, 0);
    TGeral::AdicionaColuna(u"dtVenda"_s, u"Data da Venda"_s, 90, taLeftJustify, dbgVendas, 2);
    TGeral::AdicionaColuna(u"nmLoja"_s, u"Loja"_s, 200, taLeftJustify, dbgVendas, 0);
    TGeral::AdicionaColuna(u"nmUnidade"_s, u"Unidade"_s, 150, taLeftJustify, dbgVendas, 0);
    TGeral::AdicionaColuna(u"NomeEUsuario"_s, u"Vendedor"_s, 220, taLeftJustify, dbgVendas, 0);
    // The first column shows the status picture and no text.
    dbgVendas->datasetModel()->decorator = [this](int linha, int coluna, int papel) -> QVariant {
        const int imagem = qryVendas->fieldIndex(u"nnImagem"_s);
        if (coluna != imagem || imagem < 0) return {};
        if (papel == Qt::DisplayRole) return QString();
        if (papel == Qt::DecorationRole)
            return iconeStatus(qryVendas->value(linha, imagem).toInt());
        return {};
    };
}

void TfrmRelacionamentoCliente::selecionaVenda() {
    ChaveID = qryVendas->Active() && qryVendas->RecordCount() > 0
                      ? qryVendas->FieldByName(u"idVenda"_s).AsInteger()
                      : 0;
}

bool TfrmRelacionamentoCliente::PGCChanging() {
    return qryVendas->Active() && qryVendas->RecordCount() > 0 && !tbsScript->flRespondendo;
}

void TfrmRelacionamentoCliente::aoMudarAba(int indice) {
    selecionaVenda();
    QWidget* aba = PGC->widget(indice);
    if (aba == tbsScript) {
        MontaDadosCliente();
        tbsScript->MontaScript();
    } else if (aba == tbsFeedback)
        tbsFeedback->Mostra();
    else if (aba == tbsCobranca)
        tbsCobranca->Mostra();
    else if (aba == tbsFaturas)
        MontaFaturasVenda();
    else if (aba == tbsHistorico)
        MontaHistoricoVenda();
}

void TfrmRelacionamentoCliente::Button1Click() {
    if (chkFiltroData->isChecked()) {
        if (!TFiltroRelatorio::LeData(edtInicio, u"Verifique a Data Inicio Informada!"_s)) return;
        if (!TFiltroRelatorio::LeData(edtFinal, u"Verifique a Data Final Informada!"_s)) return;
    }
    MontaVendas();
}

void TfrmRelacionamentoCliente::btnProcuraVendaClick() {
    TfrmLocalizaVenda f;
    if (Local->ShowModal(f) != mrOk) return;
    iedtVenda->setValor(f.cdVenda);
    MontaVendas();
}

posvenda::VendaAtendimento TfrmRelacionamentoCliente::vendaAtendimento() const {
    posvenda::VendaAtendimento v;
    if (!qryVendas->Active() || qryVendas->RecordCount() == 0) return v;
    v.idVenda = qryVendas->FieldByName(u"idVenda"_s).AsInteger();
    v.idPosVenda = qryVendas->FieldByName(u"idPosVenda"_s).AsInteger();
    v.flPermiteResponder = qryVendas->FieldByName(u"flPermiteResponder"_s).AsBoolean();
    v.idTipoFeedback = qryVendas->FieldByName(u"idTipoFeedback"_s).AsInteger();
    v.qtInsatisfacao = qryVendas->FieldByName(u"qtInsatisfacao"_s).AsInteger();
    v.dtVenda = qryVendas->FieldByName(u"dtVenda"_s).AsDateTime();
    v.nmPessoa = qryVendas->FieldByName(u"nmPessoa"_s).AsString();
    v.flMasculino = qryVendas->FieldByName(u"flMasculino"_s).AsBoolean();
    v.nmRazaoSocial = qryVendas->FieldByName(u"nmRazaoSocial"_s).AsString();
    return v;
}

void TfrmRelacionamentoCliente::MontaDadosCliente() {
    if (!qryVendas->Active() || qryVendas->RecordCount() == 0) return;
    edtCodigo->setText(qryVendas->FieldByName(u"cdVenda"_s).AsString());
    edtDataVenda->setText(
            textoData(qryVendas->FieldByName(u"dtVenda"_s).Value(), u"dd/MM/yyyy hh:mm"_s));
    edtSexo->setText(qryVendas->FieldByName(u"flMasculino"_s).AsBoolean() ? u"MASCULINO"_s
                                                                          : u"FEMININO"_s);
    edtNome->setText(qryVendas->FieldByName(u"nmPessoa"_s).AsString().trimmed());
    edtCPF->setText(qryVendas->FieldByName(u"cdCPF"_s).AsString());
    edtFavorecido->setText(
            qryVendas->FieldByName(u"nmFavorecido"_s).AsString().trimmed().toUpper());
    edtCelular1->setText(qryVendas->FieldByName(u"cdTelefoneC1"_s).AsString());
    edtEmail->setText(qryVendas->FieldByName(u"dsEmail"_s).AsString().trimmed());
    edtTelefoneFixo->setText(qryVendas->FieldByName(u"cdTelefoneFixo"_s).AsString());
    edtCelular2->setText(qryVendas->FieldByName(u"cdTelefoneC2"_s).AsString());
}

void TfrmRelacionamentoCliente::MontaFaturasVenda() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT F.idFatura, F.cdReferencia, F.dtVencimento, F.vlFatura, F.vlPago, "
                  u"F.dtPago, FP.dsFormaPagamento, "
                  "B.nnNossoNumero, BC.nmBanco, U.NomeEUsuario, LB.nmLoja "
                  "FROM vwFatura F "
                  "JOIN tbgVenda V ON V.idVenda = F.idVenda "
                  "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
                  "LEFT JOIN vwUltimoBoleto UB ON UB.idFatura = F.idFatura "
                  "LEFT JOIN finBoleto B ON B.idBoleto = UB.idBoleto "
                  "LEFT JOIN finBanco BC ON BC.idBanco = B.idBanco "
                  "LEFT JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
                  "LEFT JOIN tbgLoja LB ON LB.idLoja = F.idLojaBaixa "
                  "WHERE F.idVenda = :venda ORDER BY F.dtVencimento, F.idFatura"_s);
    q.ParamByName(u"venda"_s).Value = ChaveID;
    Local->AbreConexao(q);
    lsvFaturas->clear();
    const QDate hoje = Local->dtServidor.date();
    for (q.First(); !q.Eof(); q.Next()) {
        const bool paga = !q.FieldByName(u"dtPago"_s).IsNull();
        const bool temValorPago = !q.FieldByName(u"vlPago"_s).IsNull();
        const bool dispensada = temValorPago && q.FieldByName(u"vlPago"_s).AsCurrency().raw() == 0;
        const QDate vencimento = q.FieldByName(u"dtVencimento"_s).AsDateTime().date();
        auto* it = new QTreeWidgetItem(lsvFaturas);
        it->setData(0, Qt::UserRole, q.FieldByName(u"idFatura"_s).AsInteger());
        it->setText(0, q.FieldByName(u"cdReferencia"_s).AsString().trimmed());
        it->setText(1, vencimento.toString(u"dd/MM/yyyy"_s));
        it->setText(2, regional::formatGrouped(q.FieldByName(u"vlFatura"_s).AsCurrency().toDouble(),
                                               2));
        it->setText(3, dispensada ? u"DISPENSADA"_s
                                  : q.FieldByName(u"dsFormaPagamento"_s).AsString().trimmed());
        it->setText(4, q.FieldByName(u"nnNossoNumero"_s).AsString().trimmed());
        it->setText(5, q.FieldByName(u"nmBanco"_s).AsString().trimmed());
        it->setText(6, paga ? q.FieldByName(u"dtPago"_s).AsDateTime().toString(u"dd/MM/yyyy"_s)
                            : QString());
        it->setText(7, temValorPago ? regional::formatGrouped(
                                              q.FieldByName(u"vlPago"_s).AsCurrency().toDouble(), 2)
                                    : QString());
        it->setText(8, q.FieldByName(u"NomeEUsuario"_s).AsString().trimmed());
        it->setText(9, q.FieldByName(u"nmLoja"_s).AsString().trimmed());
        QColor cor;
        switch (posvenda::CorDaFatura(vencimento, paga, dispensada, hoje)) {
        case posvenda::CorFatura::Dispensada: cor = QColor(0x70, 0x70, 0x70); break;
        case posvenda::CorFatura::Vencida: cor = Qt::red; break;
        case posvenda::CorFatura::VenceHoje: cor = QColor(0xDA, 0xAF, 0x03); break;
        case posvenda::CorFatura::Padrao: break;
        }
        if (cor.isValid())
            for (int c = 0; c < lsvFaturas->columnCount(); ++c) it->setForeground(c, cor);
    }
}

void TfrmRelacionamentoCliente::MontaHistoricoVenda() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT E.idEventoVenda, E.dtEvento, T.nmTipoEvento, E.dsEvento, U.nmUsuario "
                  "FROM tbgEventoVenda E "
                  "JOIN vwUsuario U ON U.idUsuario = E.idPessoa "
                  "JOIN tbgTipoEvento T ON T.idTipoEvento = E.idTipoEvento "
                  "WHERE E.idVenda = :venda ORDER BY E.dtEvento, E.idEventoVenda"_s);
    q.ParamByName(u"venda"_s).Value = ChaveID;
    Local->AbreConexao(q);
    lsvHistorico->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(
                lsvHistorico,
                {q.FieldByName(u"dtEvento"_s).AsDateTime().toString(u"dd/MM/yyyy hh:mm"_s),
                 q.FieldByName(u"nmTipoEvento"_s).AsString().trimmed(),
                 q.FieldByName(u"dsEvento"_s).AsString().trimmed(),
                 q.FieldByName(u"nmUsuario"_s).AsString().trimmed()});
        it->setData(0, Qt::UserRole, q.FieldByName(u"idEventoVenda"_s).AsInteger());
    }
}
