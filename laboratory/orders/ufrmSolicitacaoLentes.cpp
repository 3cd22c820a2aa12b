#include "ufrmSolicitacaoLentes.h"
#include "AbasSolicitacao.h"
#include "LayoutsLaboratorio.h"
#include "ufrmEscolherImagemLente.h"
#include "core/CadastroNecessario.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FormRegistry.h"
#include "core/LabelClicavel.h"
#include "core/Local.h"
#include "core/Seguranca.h"
#include "core/SelecaoCadastro.h"
#include "core/ufrmCad_SP.h"
#include "database/procedures/lab/Laboratorio.h"
#include "database/procedures/lab/Medidas.h"
#include "laboratory/Permissoes.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"
#include "sales/ufrmAlteraProduto.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString CampoGrupo = u"idGrupo"_s;

const QColor CorAnterior(0x80, 0x00, 0x00);
const QColor CorOutros(0x00, 0x80, 0x00);

QLabel* negrito(QWidget* pai, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

qint64 chave(const QComboBox* cmb) {
    return cmb->currentIndex() < 0 ? 0 : cmb->currentData().toLongLong();
}
} // namespace

TfrmSolicitacaoLentes::TfrmSolicitacaoLentes(QWidget* parent)
    : TfrmSimples(parent), qrySolicitacao(DM->ADOConnection1), qryProdutos(DM->ADOConnection1) {
    setObjectName(u"frmSolicitacaoLentes"_s);
    setWindowTitle(u"Solicitação de Lentes"_s);

    pgcSolicitacao = new QTabWidget(this);
    pgcSolicitacao->setObjectName(u"pgcSolicitacao"_s);
    tbsDados = new QWidget(pgcSolicitacao);
    tbsDados->setObjectName(u"tbsDados"_s);

    // Request data.
    pnlDadosSolicitacao = new QWidget(tbsDados);
    pnlDadosSolicitacao->setObjectName(u"pnlDadosSolicitacao"_s);
    edtComprador = NovoEditLeitura(pnlDadosSolicitacao, "edtComprador", u"Cliente"_s);
    iedtVenda = NovoEditLeitura(pnlDadosSolicitacao, "iedtVenda", u"Cód. Venda"_s, 10);
    dedtConsulta = NovaDataCalendario(pnlDadosSolicitacao, "dedtConsulta");
    bedtMedico = new TButtonedEdit(pnlDadosSolicitacao);
    bedtMedico->setNome(u"bedtMedico"_s);
    bedtMedico->setReadOnly(true);
    edtPaciente = NovoEdit(pnlDadosSolicitacao, "edtPaciente", u"Paciente"_s, 150);
    MaiusculasAoDigitar(edtPaciente);
    cmbArmacao = NovoCombo(pnlDadosSolicitacao, "cmbArmacao", u"Armação"_s);
    cmbLente = NovoCombo(pnlDadosSolicitacao, "cmbLente", u"Lentes"_s);
    edtNFe = NovoEdit(pnlDadosSolicitacao, "edtNFe", u"Número NFe"_s, 50);
    dtPrevisao = NovaDataCalendario(pnlDadosSolicitacao, "dtPrevisao");
    mmoObservacoes =
            NovoCampo<QPlainTextEdit>(pnlDadosSolicitacao, "mmoObservacoes", u"Observações"_s);
    LimitaTexto(mmoObservacoes, 250);
    mmoObservacoes->setMaximumHeight(60);
    auto* gd = new QGridLayout(pnlDadosSolicitacao);
    gd->setContentsMargins(0, 0, 0, 0);
    Celula(gd, 0, 0, u"Cliente:"_s, edtComprador, 2);
    Celula(gd, 0, 2, u"Cód. Venda:"_s, iedtVenda);
    Celula(gd, 0, 3, u"Dt. Consulta:"_s, dedtConsulta);
    Celula(gd, 2, 0, u"Médico:"_s, bedtMedico, 2);
    Celula(gd, 2, 2, u"Paciente:"_s, edtPaciente, 2);
    Celula(gd, 4, 0, u"Armação:"_s, cmbArmacao, 2);
    Celula(gd, 4, 2, u"Lentes:"_s, cmbLente, 2);
    Celula(gd, 6, 0, u"Número NFe:"_s, edtNFe);
    Celula(gd, 6, 1, u"Prev. Entrega:"_s, dtPrevisao);
    Celula(gd, 8, 0, u"Observações:"_s, mmoObservacoes, 4);

    // Prescription: far and near, right and left eye.
    pnlReceita = new QWidget(tbsDados);
    pnlReceita->setObjectName(u"pnlReceita"_s);
    auto* gr = new QGridLayout(pnlReceita);
    gr->setContentsMargins(0, 0, 0, 0);
    const QStringList colunas = {u"ESFÉRICO"_s, u"CILÍNDRICO"_s, u"EIXO"_s, u"D. N. P"_s};
    for (int bloco = 0; bloco < 2; ++bloco) {
        const int base = bloco * 4;
        gr->addWidget(negrito(pnlReceita, bloco == 0 ? u"LONGE"_s : u"PERTO"_s), base, 0);
        for (int c = 0; c < 4; ++c)
            gr->addWidget(new QLabel(colunas[c], pnlReceita), base, c + 1, Qt::AlignCenter);
        for (int olho = 0; olho < 2; ++olho) {
            gr->addWidget(new QLabel(olho == 0 ? u"OD"_s : u"OE"_s, pnlReceita), base + 1 + olho,
                          0);
            for (int c = 0; c < 4; ++c) {
                const int i = bloco * 8 + olho * 4 + c;
                const QString campo = lab::CamposReceita[i];
                auto* e = new QLineEdit(pnlReceita);
                e->setObjectName(i == 0 ? u"edtOdlEsferico"_s : u"edt"_s + campo);
                e->setToolTip(campo);
                e->setMaxLength(10);
                edtReceita[i] = e;
                gr->addWidget(e, base + 1 + olho, c + 1);
            }
        }
    }
    edtodlDP = edtReceita[3];
    edtoelDP = edtReceita[7];

    // Measures and the lens picture.
    pnlMedidas = new QWidget(tbsDados);
    pnlMedidas->setObjectName(u"pnlMedidas"_s);
    auto* gm = new QGridLayout(pnlMedidas);
    gm->setContentsMargins(0, 0, 0, 0);
    edtAdicao = NovoCampo<TFloatEdt>(pnlMedidas, "edtAdicao", u"Adição"_s);
    Celula(gm, 0, 0, u"ADIÇÃO"_s, edtAdicao);
    const char* nomes[8] = {"edtPonte", "edtAM", "edtAH",  "edtAV",
                            "edtDP",    "edtCO", "edtALT", "edtDbloco"};
    const QStringList rotulos = {u"PONTE"_s, u"AM."_s, u"AH. "_s,  u"AV. "_s,
                                 u"DP. "_s,  u"CO."_s, u"ALT. "_s, u"D. BLOCO"_s};
    gm->addWidget(negrito(pnlMedidas, u"MEDIDAS"_s), 2, 0);
    for (int i = 0; i < 8; ++i) {
        edtMedidas[i] = NovoCampo<TFloatEdt>(pnlMedidas, nomes[i], rotulos[i].trimmed());
        Celula(gm, 3 + (i / 4) * 2, i % 4, rotulos[i], edtMedidas[i]);
    }
    edtPonte = edtMedidas[0];
    edtAM = edtMedidas[1];
    edtAH = edtMedidas[2];
    edtDP = edtMedidas[4];
    edtDbloco = edtMedidas[7];
    edtDbloco->setReadOnly(true);
    imgLente = new TLabelClicavel(QString(), pnlMedidas);
    imgLente->setObjectName(u"imgLente"_s);
    imgLente->setToolTip(u"Clique Aqui pra definir a Imagem da Lente"_s);
    imgLente->setCursor(Qt::PointingHandCursor);
    imgLente->setFixedSize(150, 110);
    imgLente->setAlignment(Qt::AlignCenter);
    imgLente->setFrameShape(QFrame::StyledPanel);
    gm->addWidget(imgLente, 0, 5, 7, 1);

    auto* dados = new QVBoxLayout(tbsDados);
    dados->addWidget(pnlDadosSolicitacao);
    auto* meio = new QHBoxLayout;
    meio->addWidget(pnlReceita, 1);
    meio->addWidget(pnlMedidas);
    dados->addLayout(meio);
    dados->addStretch();
    pgcSolicitacao->addTab(tbsDados, u"Dados"_s);

    Abas = new TAbasSolicitacao(pgcSolicitacao);
    pgcSolicitacao->addTab(Abas->tbsProdutos, u"Produtos"_s);
    pgcSolicitacao->addTab(Abas->tbsPagamento, u"Pagamento"_s);
    pgcSolicitacao->addTab(Abas->tbsHistorico, u"Histórico"_s);

    // Footer: the OS, the step it goes to and what was done.
    pnlRodape = new QWidget(this);
    pnlRodape->setObjectName(u"pnlRodape"_s);
    edtNnOS = NovoEditLeitura(pnlRodape, "edtNnOS", u"OS"_s, 10);
    cmbAtividadeCentro = NovoCombo(pnlRodape, "cmbAtividadeCentro", u"Centro Atual"_s);
    edtEvento = NovoEdit(pnlRodape, "edtEvento", u"Descreva o que foi feito"_s, 500);
    btnConfirma = NovoBotaoAcao(pnlRodape, "btnConfirma", u"Gravar"_s);
    auto* gf = new QGridLayout(pnlRodape);
    gf->setContentsMargins(0, 0, 0, 0);
    Celula(gf, 0, 0, u"OS:"_s, edtNnOS);
    Celula(gf, 0, 1, u"Centro Atual:"_s, cmbAtividadeCentro);
    Celula(gf, 0, 2, u"Descreva o que foi feito:"_s, edtEvento);
    gf->addWidget(btnConfirma, 1, 3);
    gf->setColumnStretch(2, 1);
    auto* dica = new QLabel(u"Ctrl + P\npara impressão da solicitação"_s, this);

    ImprimirSolicitacao = new QAction(u"Imprimir Solicitação"_s, this);
    ImprimirSolicitacao->setObjectName(u"ImprimirSolicitacao"_s);
    ImprimirSolicitacao->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ImprimirSolicitacao->setShortcutContext(Qt::WindowShortcut);
    addAction(ImprimirSolicitacao);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(pnlRodape, 1);
    rodape->addWidget(dica);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pgcSolicitacao, 1);
    lay->addLayout(rodape);
    resize(900, 620);

    Liga(edtodlDP, &QLineEdit::textChanged, &TfrmSolicitacaoLentes::CalculaDP);
    Liga(edtoelDP, &QLineEdit::textChanged, &TfrmSolicitacaoLentes::CalculaDP);
    for (TFloatEdt* e : {edtPonte, edtAM, edtAH, edtDP})
        Liga(e, &TFloatEdt::OnChange, &TfrmSolicitacaoLentes::CalculaDbloco);
    Liga(bedtMedico, &TButtonedEdit::RightButtonClick,
         &TfrmSolicitacaoLentes::bedtMedicoRightButtonClick);
    Liga(imgLente, &TLabelClicavel::clicked, &TfrmSolicitacaoLentes::imgLenteClick);
    Liga(btnConfirma, &QPushButton::clicked, &TfrmSolicitacaoLentes::btnConfirmaClick);
    Liga(Abas->btnAlterarProdutos, &QPushButton::clicked,
         &TfrmSolicitacaoLentes::btnAlterarProdutosClick);
    Liga(ImprimirSolicitacao, &QAction::triggered,
         &TfrmSolicitacaoLentes::ImprimirSolicitacaoExecute);
    Liga(pgcSolicitacao, &QTabWidget::currentChanged, [this](int i) { AbaMudou(i); });
    Liga(&Seguranca::Aviso(), &Seguranca::AvisoPermissoes::alteradas,
         &TfrmSolicitacaoLentes::MostraAbasPorOperacao);
}

bool TfrmSolicitacaoLentes::IniciaInclusao(const NovaSolicitacaoLentes& d) {
    Ope = TOpe::Inserindo;
    ChaveID = 0;
    idVenda = d.idVenda;
    idLojaOS = d.idLojaOS;
    iedtVenda->setText(d.cdVenda);
    edtComprador->setText(d.comprador);
    edtPaciente->setText(d.paciente);
    dedtConsulta->setDate(d.dtConsulta.date());
    // A new order starts at the first step of its store's workflow: without
    // one nothing could be sent. Setting one up takes a centre, its activities
    // and the workflow, so it opens beside the sale.
    m_passos = lab::PassoInicial(*DM->ADOConnection1, idLojaOS);
    m_passosLidos = true;
    if (m_passos.isEmpty()) {
        const QString loja = Local->Volte(u"SELECT nmLoja FROM tbgLoja WHERE idLoja = :l"_s,
                                          u"nmLoja"_s, {{u"l"_s, idLojaOS}})
                                     .toString();
        cadastros::OfereceCadastro(
                u"A loja %1 não tem workflow de laboratório: uma solicitação de lentes começa no "
                u"primeiro "
                "passo do workflow da loja (marque a loja na aba \"Lojas\" do workflow)."_s.arg(
                        loja.trimmed()),
                u"TfrmCadWorkFlow"_s, cadastros::Abertura::Janela);
        return false;
    }
    // Every new order names its lens type: a picture registered over the
    // sale lets this order go on.
    if (!lab::HaImagemTipoLente(*DM->ADOConnection1)) {
        cadastros::OfereceCadastro(
                u"Nenhuma imagem de tipo de lente está cadastrada: toda solicitação de lentes nova escolhe uma."_s,
                lab::CadastroImagemTipoLente, cadastros::Abertura::Modal);
        if (!lab::HaImagemTipoLente(*DM->ADOConnection1)) return false;
    }
    return true;
}

void TfrmSolicitacaoLentes::IniciaVisualizacao(int idOS) {
    Ope = TOpe::Visualizando;
    ChaveID = idOS;
}

void TfrmSolicitacaoLentes::OcultaAlteracaoProdutos() { Abas->Panel2->setVisible(false); }

void TfrmSolicitacaoLentes::FormShow() {
    TfrmSimples::FormShow();
    pgcSolicitacao->setCurrentIndex(0);
    edtPaciente->setFocus();
    switch (Ope) {
    case TOpe::Inserindo: {
        cmbAtividadeCentro->setEnabled(false);
        MontaStatusSolicitacao(0);
        const QDate hoje = Local->dtServidor.date();
        dedtConsulta->setDate(hoje);
        dtPrevisao->setDate(hoje.addDays(20));
        MontaProdutos();
        MontaArmacoes(0);
        MontaLentes(0);
        break;
    }
    case TOpe::Visualizando:
    case TOpe::Atualizando:
    case TOpe::Deletando:
        cmbAtividadeCentro->setEnabled(Ope == TOpe::Atualizando);
        MontaSolicitacao(ChaveID);
        break;
    }
    HabilitaPorModo();
    MostraAbasPorOperacao();
}

void TfrmSolicitacaoLentes::HabilitaPorModo() {
    const bool edita = Ope == TOpe::Inserindo || Ope == TOpe::Atualizando;
    for (QWidget* w : {pnlRodape, pnlDadosSolicitacao, pnlReceita, pnlMedidas})
        w->setEnabled(edita);
}

void TfrmSolicitacaoLentes::MostraAbasPorOperacao() {
    const std::pair<QWidget*, int> abas[] = {{Abas->tbsProdutos, lab::OperacaoAbaProdutos},
                                             {Abas->tbsPagamento, lab::OperacaoAbaPagamento},
                                             {Abas->tbsHistorico, lab::OperacaoAbaHistorico}};
    for (const auto& [aba, operacao] : abas)
        pgcSolicitacao->setTabVisible(pgcSolicitacao->indexOf(aba), lab::PossuiOperacao(operacao));
}

void TfrmSolicitacaoLentes::AbaMudou(int indice) {
    QWidget* aba = pgcSolicitacao->widget(indice);
    if (aba == Abas->tbsProdutos)
        Abas->MontaProdutos(chave(cmbArmacao), chave(cmbLente));
    else if (aba == Abas->tbsPagamento)
        Abas->MontaPagamentos(idVenda);
    else if (aba == Abas->tbsHistorico)
        Abas->MontaHistorico(ChaveID);
}

void TfrmSolicitacaoLentes::FormClose(QCloseEvent* e) {
    if (Ope == TOpe::Inserindo || Ope == TOpe::Atualizando) {
        if (Local->MSG_SIM_NAO(
                    u"Se sair agora perderá todas as alterações.\n\nTem certeza que deseja prosseguir ?"_s) !=
            mrYes) {
            e->ignore();
            return;
        }
    }
    TfrmSimples::FormClose(e);
}

QString TfrmSolicitacaoLentes::TextoMedico(const QString& nome, const QVariant& flMasculino,
                                           const QString& crm, const QString& cbo) {
    const bool feminino = !flMasculino.isNull() && !flMasculino.toBool();
    const QString registro = crm.trimmed().isEmpty() ? cbo.trimmed() : crm.trimmed();
    return (feminino ? u"Dra. "_s : u"Dr. "_s) + nome.trimmed() + u" - "_s + registro;
}

void TfrmSolicitacaoLentes::MontaSolicitacao(int id) {
    qrySolicitacao.Close();
    qrySolicitacao.Parameters.Clear();
    qrySolicitacao.SQL.setText(lab::SqlSolicitacao());
    qrySolicitacao.ParamByName(u"idOS"_s).Value = id;
    Local->AbreConexao(qrySolicitacao);
    if (qrySolicitacao.IsEmpty()) return;
    auto campo = [this](const QString& nome) { return qrySolicitacao.FieldByName(nome); };
    ChaveID = campo(u"idOS"_s).AsInteger();
    idVenda = campo(u"idVenda"_s).AsInteger();
    idLojaOS = campo(u"idLoja"_s).AsInteger();
    idImagemLente = campo(u"idImagemLente"_s).AsInteger();
    idUsuarioSolicita = campo(u"idUsuario"_s).AsInteger();
    idMedico = campo(u"idMedico"_s).AsInteger();
    if (!campo(u"idImagemLente"_s).IsNull()) MostraImagem(campo(u"Imagem"_s).Value().toByteArray());
    edtNnOS->setText(campo(u"cdOS"_s).AsString());
    edtNFe->setText(campo(u"nnNFE"_s).AsString().trimmed());
    if (!campo(u"dtPrevisao"_s).IsNull()) dtPrevisao->setDate(campo(u"dtPrevisao"_s).AsDate());
    iedtVenda->setText(campo(u"cdVenda"_s).AsString());
    edtComprador->setText(campo(u"nmPessoa"_s).AsString().trimmed());
    edtPaciente->setText(campo(u"nmPaciente"_s).AsString().trimmed());
    if (!campo(u"dtConsulta"_s).IsNull()) dedtConsulta->setDate(campo(u"dtConsulta"_s).AsDate());
    bedtMedico->setText(
            idMedico > 0
                    ? TextoMedico(campo(u"nmMedico"_s).AsString(), campo(u"flMasculino"_s).Value(),
                                  campo(u"cdCRM"_s).AsString(), campo(u"cdCBOO"_s).AsString())
                    : QString());
    for (size_t i = 0; i < edtReceita.size(); ++i)
        edtReceita[i]->setText(campo(lab::CamposReceita[i]).AsString().trimmed());
    edtAdicao->setValor(campo(u"Adicao"_s).AsFloat());
    // In this order, so the stored D. BLOCO is the one shown.
    for (size_t i = 0; i < edtMedidas.size(); ++i) {
        const auto v = lab::LeMedida(campo(lab::CamposMedidas[i]).AsString());
        edtMedidas[i]->setValor(v ? static_cast<double>(*v) / 100 : 0);
    }
    mmoObservacoes->setPlainText(campo(u"dsObservacao"_s).AsString());
    MontaProdutos();
    MontaArmacoes(campo(u"idArmacao"_s).AsInteger());
    MontaLentes(campo(u"idLente"_s).AsInteger());
    MontaStatusSolicitacao(campo(u"idWorkflowAtividade"_s).AsLargeInt());
}

void TfrmSolicitacaoLentes::MostraImagem(const QByteArray& png) {
    QPixmap p;
    if (!png.isEmpty() && p.loadFromData(png, "PNG")) {
        imgLente->setPixmap(
                p.scaled(imgLente->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        // The picture was removed from the database since: the order keeps
        // its key, and the user sees that it is missing.
        imgLente->setPixmap({});
        imgLente->setText(u"Imagem não encontrada"_s);
    }
}

void TfrmSolicitacaoLentes::MontaProdutos() {
    qryProdutos.Close();
    qryProdutos.Parameters.Clear();
    qryProdutos.SQL.setText(u"SELECT VP.idVendaProduto, P.cdProduto || ' - ' || P.dsProduto AS "
                            u"dsProduto, P.idGrupo, P.cdReferencia "
                            "FROM tbgVendaProduto VP "
                            "JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
                            "JOIN tbgProduto P ON P.idProduto = PL.idProduto "
                            "JOIN tbgGrupo G ON G.idGrupo = P.idGrupo "
                            "WHERE VP.idVenda = :idVenda AND G.flSolicitaOS = 1 "
                            "ORDER BY P.idGrupo, VP.idVendaProduto"_s);
    qryProdutos.ParamByName(u"idVenda"_s).Value = idVenda;
    Local->AbreConexao(qryProdutos);
}

void TfrmSolicitacaoLentes::MontaComboProdutos(QComboBox* cmb, const QString& placeholder,
                                               const QList<int>& grupos, int id) {
    cmb->clear();
    cmb->addItem(placeholder);
    for (qryProdutos.First(); !qryProdutos.Eof(); qryProdutos.Next()) {
        if (!grupos.contains(qryProdutos.FieldByName(CampoGrupo).AsInteger())) continue;
        cmb->addItem(qryProdutos.FieldByName(u"dsProduto"_s).AsString().trimmed() + u" | "_s +
                             qryProdutos.FieldByName(u"cdReferencia"_s).AsString().trimmed(),
                     qryProdutos.FieldByName(u"idVendaProduto"_s).AsInteger());
    }
    // A line no longer in the sale selects nothing, rather than another line.
    cmb->setCurrentIndex(id <= 0 ? 0 : cmb->findData(id));
}

void TfrmSolicitacaoLentes::MontaArmacoes(int id) {
    MontaComboProdutos(cmbArmacao, u"-- ARMAÇÕES --"_s, lab::GruposArmacao, id);
}

void TfrmSolicitacaoLentes::MontaLentes(int id) {
    MontaComboProdutos(cmbLente, u"-- LENTES --"_s, lab::GruposLente, id);
}

void TfrmSolicitacaoLentes::MontaStatusSolicitacao(qint64 idAtividadeCentro) {
    if (!m_passosLidos) {
        m_passos = Ope == TOpe::Inserindo ? lab::PassoInicial(*DM->ADOConnection1, idLojaOS)
                                          : lab::PassosDaOS(*DM->ADOConnection1, ChaveID);
        m_passosLidos = true;
    }
    if (m_passos.isEmpty()) return;
    cmbAtividadeCentro->clear();
    for (const lab::PassoOS& p : m_passos) {
        cmbAtividadeCentro->addItem(p.dsCentro, p.idWorkflowAtividade);
        const int i = cmbAtividadeCentro->count() - 1;
        QFont f = cmbAtividadeCentro->font();
        f.setBold(p.flAtual);
        cmbAtividadeCentro->setItemData(i, f, Qt::FontRole);
        cmbAtividadeCentro->setItemData(i,
                                        p.flAtual      ? QColor(Qt::black)
                                        : p.flAnterior ? CorAnterior
                                                       : CorOutros,
                                        Qt::ForegroundRole);
        if (p.flAtual) idAtividadeAnterior = static_cast<int>(p.idWorkflowAtividade);
    }
    const int i = idAtividadeCentro == 0 ? 0 : cmbAtividadeCentro->findData(idAtividadeCentro);
    cmbAtividadeCentro->setCurrentIndex(i < 0 ? 0 : i);
}

void TfrmSolicitacaoLentes::CalculaDP() {
    const auto dp = lab::DistanciaPupilar(edtodlDP->text(), edtoelDP->text());
    m_dpValida = dp.has_value();
    if (dp)
        edtDP->setValor(static_cast<double>(*dp) / 100);
    else
        edtDP->Clear();
    CalculaDbloco();
}

void TfrmSolicitacaoLentes::CalculaDbloco() {
    if (!m_dpValida) {
        edtDbloco->Clear();
        return;
    }
    const qint64 v =
            lab::DiametroBloco(lab::Centesimos(edtPonte->Valor()), lab::Centesimos(edtAM->Valor()),
                               lab::Centesimos(edtAH->Valor()), lab::Centesimos(edtDP->Valor()));
    edtDbloco->setValor(static_cast<double>(v) / 100);
    edtDbloco->MostraValor();
}

void TfrmSolicitacaoLentes::bedtMedicoRightButtonClick() {
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(u"TfrmCadMedico"_s));
    auto* f = dynamic_cast<TfrmCad_SP*>(w.get());
    if (!f) throw ivelo::Exception(u"O cadastro de médicos não pôde ser aberto."_s);
    const int id = SelecionaNoCadastro(*this, *f);
    if (id <= 0) return;
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            u"SELECT M.idMedico, P.nmPessoa, F.flMasculino, M.cdCRM, M.cdCBOO FROM tbgMedico M "
            "JOIN tbgPessoa P ON P.idPessoa = M.idPessoa LEFT JOIN tbgPessoaFisica F ON F.idPessoa "
            "= M.idPessoa "
            "WHERE M.idMedico = :id"_s);
    q.ParamByName(u"id"_s).Value = id;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return;
    idMedico = id;
    bedtMedico->setText(TextoMedico(
            q.FieldByName(u"nmPessoa"_s).AsString(), q.FieldByName(u"flMasculino"_s).Value(),
            q.FieldByName(u"cdCRM"_s).AsString(), q.FieldByName(u"cdCBOO"_s).AsString()));
}

void TfrmSolicitacaoLentes::imgLenteClick() {
    TfrmEscolherImagemLente f(this);
    if (Local->ShowModal(f) != mrOk || f.idImagem() <= 0) return;
    idImagemLente = f.idImagem();
    imgLente->setText({});
    imgLente->setPixmap(
            f.Imagem().scaled(imgLente->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool TfrmSolicitacaoLentes::Verifica() {
    // Asked now, not at login: a session left open for days still compares
    // with today.
    if (dedtConsulta->date().startOfDay() < Local->DataServidor().addMonths(-12))
        Local->MSG_OK(
                u"Exame feito a mais de um ano!\nVerifique se o cliente não gostaria de refazer o exame."_s);
    if (bedtMedico->text().trimmed().isEmpty() || idMedico <= 0) {
        RecusaCampo(u"Informe o médico!"_s, bedtMedico, true);
        return false;
    }
    if (edtPaciente->text().trimmed().isEmpty()) {
        RecusaCampo(u"Informe o paciente!"_s, edtPaciente, true);
        return false;
    }
    if (chave(cmbLente) <= 0 && chave(cmbArmacao) <= 0) {
        RecusaCampo(u"Informe o produto da solicitação!"_s, cmbLente, true);
        return false;
    }
    if (Ope == TOpe::Inserindo && idImagemLente <= 0) {
        RecusaCampo(u"Informe a Imagem do Tipo de Lente!"_s, imgLente, true);
        return false;
    }
    // DP. and D. BLOCO come from the far D. N. P: a text that is not a
    // distance a face has would store wrong figures (and the near ones go to
    // the laboratory as they are).
    for (QLineEdit* e : {edtodlDP, edtoelDP, edtReceita[11], edtReceita[15]}) {
        if (!lab::DNPDigitada(e->text())) {
            RecusaCampo(
                    u"D. N. P inválida: \"%1\".\nInforme a distância em milímetros, de %2 a %3 (como 31,5)."_s
                            .arg(e->text().trimmed())
                            .arg(lab::DNPMinima / 100)
                            .arg(lab::DNPMaxima / 100),
                    e, true);
            return false;
        }
    }
    return true;
}

lab::SolicitacaoLentes TfrmSolicitacaoLentes::Dados() const {
    lab::SolicitacaoLentes s;
    s.idOS = Ope == TOpe::Inserindo ? 0 : ChaveID;
    s.idVenda = idVenda;
    s.idLojaOS = idLojaOS;
    s.idUsuarioSolicita = idUsuarioSolicita;
    s.idMedico = idMedico;
    s.idArmacao = chave(cmbArmacao);
    s.idLente = chave(cmbLente);
    s.idImagemLente = idImagemLente;
    s.nmPaciente = edtPaciente->text();
    s.nnNFE = edtNFe->text();
    s.dtConsulta = dedtConsulta->date();
    s.dtPrevisao = dtPrevisao->date();
    for (size_t i = 0; i < edtReceita.size(); ++i) s.receita[i] = edtReceita[i]->text();
    s.adicao = lab::Centesimos(edtAdicao->Valor());
    for (size_t i = 0; i < edtMedidas.size(); ++i)
        s.medidas[i] = lab::Centesimos(edtMedidas[i]->Valor());
    s.dsObservacao = mmoObservacoes->toPlainText();
    return s;
}

void TfrmSolicitacaoLentes::btnConfirmaClick() {
    if (!Verifica()) return;
    const bool nova = Ope == TOpe::Inserindo;
    if (Local->MSG_SIM_NAO(nova ? u"Confirmar envio da solicitação ?"_s
                                : u"Confirmar alterações ?"_s) != mrYes)
        return;
    lab::PassoGravacao passo;
    passo.passos = m_passos;
    passo.destino = chave(cmbAtividadeCentro);
    passo.origem = nova ? 0 : idAtividadeAnterior;
    passo.dsEvento = edtEvento->text();
    // A failure throws: the user is told and the form keeps what was typed.
    ChaveID = static_cast<int>(lab::GravaSolicitacao(*DM->ADOConnection1, Dados(), passo,
                                                     Local->idLoja, Local->idUsuario));
    Ope = TOpe::Visualizando;
    setModalResult(mrOk);
}

void TfrmSolicitacaoLentes::btnAlterarProdutosClick() {
    TfrmAlteraProduto f(this);
    f.edtVenda->setText(iedtVenda->text());
    f.MontaDadosVenda(iedtVenda->text());
    Local->ShowModal(f);
}

void TfrmSolicitacaoLentes::ImprimirSolicitacaoExecute() {
    if (!qrySolicitacao.Active()) {
        if (ChaveID <= 0) return;
        MontaSolicitacao(ChaveID);
    }
    if (qrySolicitacao.IsEmpty()) return;
    lab::CarregaLayout(frxSolicitacao, u"SolicitacaoLentes.fr3"_s);
    frxSolicitacao.setVariableExpression(u"Usuario"_s, report::quoted(Local->nmLogin));
    frxSolicitacao.setVariableExpression(
            u"Loja"_s,
            report::quoted(qrySolicitacao.FieldByName(u"nmLoja"_s).AsString().trimmed()));
    frxSolicitacao.setVariableExpression(
            u"CNPJ"_s, report::quoted(qrySolicitacao.FieldByName(u"cdCNPJ"_s).AsString()));
    frxSolicitacao.setVariableExpression(u"Armacao"_s, report::quoted(cmbArmacao->currentText()));
    frxSolicitacao.setVariableExpression(u"Lente"_s, report::quoted(cmbLente->currentText()));
    frxSolicitacao.setDataset(u"Solicitacao"_s, qrySolicitacao);
    frxSolicitacao.showPreview(this);
}
