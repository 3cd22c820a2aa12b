#include "NotaFiscalConfig.h"
#include "NotaFiscalCabecalho.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/nfe/ChaveNFe.h"
#include "platform/ui/NumericEdits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString InfAdicionaisPadrao =
        QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL NÃO GERA "
                       "DIREITO A CREDITO FISCAL DE ICMS, ISS E DE IPI");

const QString FundoDesligado = QStringLiteral("background-color: #d3d3d3;");

Currency valorNota(const TDecimalEdt* e) { return Currency::fromDouble(e->Valor()); }

} // namespace

TNotaFiscalConfig::TNotaFiscalConfig(TNotaFiscalCabecalho& nota, QWidget* parent)
    : QWidget(parent), m_nota(nota), m_qry(new db::Query(DM->ADOConnection1, this)) {
    setObjectName(QStringLiteral("tbsConfig"));
    mmoInfAdicionais = NovoCampo<QPlainTextEdit>(this, "mmoInfAdicionais",
                                                 QStringLiteral("Dados Adicionais e Observações"));
    mmoInfAdicionais->setPlainText(InfAdicionaisPadrao);
    mmoInfAdicionais->setMaximumHeight(70);
    edtDescontoNota = decimal("edtDescontoNota", QStringLiteral("Desconto"));
    edtChave = NovoEdit(this, "edtChave", QStringLiteral("Chave do Documento"), 44);
    imgChaveValida = new QLabel(QStringLiteral("✔"), this);
    imgChaveValida->setObjectName(QStringLiteral("imgChaveValida"));
    imgChaveValida->setToolTip(QStringLiteral("Chave Válida!"));
    imgChaveInvalida = new QLabel(QStringLiteral("✖"), this);
    imgChaveInvalida->setObjectName(QStringLiteral("imgChaveInvalida"));
    imgChaveInvalida->setToolTip(QStringLiteral("Chave Inválida"));
    imgChaveValida->hide();
    imgChaveInvalida->hide();
    cmbTipoDoc = NovoCombo(this, "cmbTipoDoc", QStringLiteral("Tipo"));
    cmbTipoDoc->setEnabled(false);
    edtCredito = decimal("edtCredito", QStringLiteral("Crédito na Loja"), 4, false);
    cmbModalidadeFrete =
            NovoCombo(this, "cmbModalidadeFrete", QStringLiteral("Modalidade do Frete"));
    cmbFormaPagamento = NovoCombo(this, "cmbFormaPagamento", QStringLiteral("Forma Pagamento"));
    montaImposto();

    auto* g = new QGridLayout(this);
    Celula(g, 0, 0, QStringLiteral("Dados Adicionais e Observações"), mmoInfAdicionais, 4);
    Celula(g, 2, 0, QStringLiteral("Desconto"), edtDescontoNota);
    lblChave = new QLabel(QStringLiteral("Chave do Documento"), this);
    lblChave->setObjectName(QStringLiteral("lblChave"));
    lblTipoDoc = new QLabel(QStringLiteral("Tipo"), this);
    lblTipoDoc->setObjectName(QStringLiteral("lblTipoDoc"));
    lblCredito = new QLabel(QStringLiteral("Crédito na Loja"), this);
    lblCredito->setObjectName(QStringLiteral("lblCredito"));
    auto* chave = new QHBoxLayout;
    chave->addWidget(edtChave, 1);
    chave->addWidget(imgChaveValida);
    chave->addWidget(imgChaveInvalida);
    g->addWidget(lblChave, 4, 0);
    g->addLayout(chave, 5, 0, 1, 2);
    g->addWidget(lblTipoDoc, 4, 2);
    g->addWidget(cmbTipoDoc, 5, 2);
    g->addWidget(lblCredito, 4, 3);
    g->addWidget(edtCredito, 5, 3);
    Celula(g, 6, 0, QStringLiteral("Modalidade do Frete"), cmbModalidadeFrete, 2);
    Celula(g, 6, 2, QStringLiteral("Forma Pagamento"), cmbFormaPagamento, 2);
    g->addWidget(grpImposto, 8, 0, 1, 4);
    g->setRowStretch(9, 1);

    m_nota.Form().Liga(edtVlFrete, &TDecimalEdt::OnChange, [this] { CalculaTotais(); });
    connect(edtChave, &QLineEdit::textChanged, this,
            [this] { m_nota.Form().Evento([this] { edtChaveChange(); }); });
}

TNotaFiscalConfig::~TNotaFiscalConfig() = default;

TDecimalEdt* TNotaFiscalConfig::decimal(const char* nome, const QString& dica, int casas,
                                        bool leitura) {
    auto* e = NovoCampo<TDecimalEdt>(this, nome, dica);
    e->setCasasDecimais(casas);
    e->setReadOnly(leitura);
    return e;
}

void TNotaFiscalConfig::montaImposto() {
    grpImposto = new QGroupBox(QStringLiteral("CÁLCULO DO IMPOSTO"), this);
    grpImposto->setObjectName(QStringLiteral("grpImposto"));
    edtBaseICMSNota = decimal("edtBaseICMSNota", QStringLiteral("Base ICMS"));
    edtVlICMS = decimal("edtVlICMS", QStringLiteral("Vl. ICMS"));
    edtVlFCP = decimal("edtVlFCP", QStringLiteral("Vl. FCP"));
    edtVlFCPST = decimal("edtVlFCPST", QStringLiteral("Vl. FCP ST"));
    edtTotalProdutos = decimal("edtTotalProdutos", QStringLiteral("Total Produtos"));
    edtTotalNota = decimal("edtTotalNota", QStringLiteral("Total Nota"));
    edtTotalIPI = decimal("edtTotalIPI", QStringLiteral("Vl. Total IPI"));
    edtVlFrete = decimal("edtVlFrete", QStringLiteral("Vl. Frete"), 2, false);
    edtVlOutros = decimal("edtVlOutros", QStringLiteral("Vl. Outros"));
    edtVlICMSST = decimal("edtVlICMSST", QStringLiteral("Vl. ICMS ST"));
    edtVlSeguro = decimal("edtVlSeguro", QStringLiteral("Vl. Seguro"));
    edtVlSeguro->hide();
    auto* gi = new QGridLayout(grpImposto);
    const std::pair<QString, TDecimalEdt*> campos[] = {
            {QStringLiteral("Base ICMS"), edtBaseICMSNota},
            {QStringLiteral("Vl. ICMS"), edtVlICMS},
            {QStringLiteral("Vl. FCP"), edtVlFCP},
            {QStringLiteral("Vl. FCP ST"), edtVlFCPST},
            {QStringLiteral("Total Produtos"), edtTotalProdutos},
            {QStringLiteral("Total Nota"), edtTotalNota},
            {QStringLiteral("Vl. Total IPI"), edtTotalIPI},
            {QStringLiteral("Vl. Frete"), edtVlFrete},
            {QStringLiteral("Vl. Outros"), edtVlOutros},
            {QStringLiteral("Vl. ICMS ST"), edtVlICMSST}};
    int i = 0;
    for (const auto& [rotulo, campo] : campos) {
        Celula(gi, (i / 4) * 2, i % 4, rotulo, campo);
        ++i;
    }
}

// ------------------------------------------------------------------ showing

void TNotaFiscalConfig::Limpa() {
    // The settings of a note go with it: a new note starts from the defaults.
    mmoInfAdicionais->setPlainText(InfAdicionaisPadrao);
    edtChave->clear();
    cmbTipoDoc->clear();
    cdTipoDoc = 0;
    edtCredito->Clear();
    edtVlFrete->Clear();
    TGeral::LocalizaItemComboBox(cmbModalidadeFrete, ModalidadeFretePadrao);
    TGeral::LocalizaItemComboBox(cmbFormaPagamento, FormaPagamentoPadrao);
}

void TNotaFiscalConfig::Mostra(double vlFrete, const QString& dsInfAdicionais) {
    edtVlFrete->setValor(vlFrete);
    mmoInfAdicionais->setPlainText(dsInfAdicionais);
}

void TNotaFiscalConfig::MostraPagamento(int idModalidadeFrete, int idTipoForma,
                                        const QString& chDoc, double vlCredito) {
    MontaModalidadeFrete(idModalidadeFrete);
    MontaFormaPagamento(idTipoForma);
    if (!m_nota.Devolucao()) return;
    edtChave->setText(chDoc.trimmed());
    edtCredito->setValor(vlCredito);
}

void TNotaFiscalConfig::AplicaCFOP() {
    edtVlFrete->Clear();
    const bool devolucao = m_nota.Devolucao();
    edtVlFrete->setReadOnly(devolucao);
    edtVlFrete->setStyleSheet(devolucao ? FundoDesligado : QString());
    if (devolucao) return;
    cdTipoDoc = 0;
    cmbTipoDoc->clear();
    edtChave->clear();
}

void TNotaFiscalConfig::AoMostrar() {
    CalculaTotais();
    const bool devolucao = m_nota.Devolucao();
    for (QLabel* l : {lblChave, lblTipoDoc}) l->setEnabled(devolucao);
    lblCredito->setVisible(devolucao);
    for (QWidget* e : {static_cast<QWidget*>(edtChave), static_cast<QWidget*>(edtCredito)}) {
        e->setEnabled(devolucao);
        e->setStyleSheet(devolucao ? QString() : FundoDesligado);
    }
}

void TNotaFiscalConfig::CalculaTotais() {
    const nfe::TotaisNota t = nfe::CalculaTotais(Itens(), m_nota.Devolucao(), valorNota(edtVlFrete),
                                                 valorNota(edtVlSeguro));
    edtBaseICMSNota->setValor(t.BaseICMS.toDouble());
    edtVlICMS->setValor(t.ICMS.toDouble());
    edtTotalIPI->setValor(t.IPI.toDouble());
    edtDescontoNota->setValor(t.Desconto.toDouble());
    edtVlOutros->setValor(t.Outros.toDouble());
    edtVlICMSST->setValor(t.ICMSST.toDouble());
    edtTotalProdutos->setValor(t.TotalProdutos.toDouble());
    edtTotalNota->setValor(t.TotalNota.toDouble());
}

void TNotaFiscalConfig::FreteDaDevolucao() {
    if (!m_nota.Devolucao()) return;
    edtVlFrete->setEnabled(false);
    const QSignalBlocker b(edtVlFrete);
    edtVlFrete->setValor(
            nfe::CalculaTotais(Itens(), true, Currency(), Currency()).Frete.toDouble());
}

void TNotaFiscalConfig::MontaModalidadeFrete(int id) {
    if (!m_modalidadesMontadas) {
        m_qry->Close();
        m_qry->Parameters.Clear();
        m_qry->SQL.setText(QStringLiteral(
                "SELECT idModalidadeFrete, UPPER(CAST(cdModalidadeFrete AS VARCHAR(5)) || ' - ' || "
                "dsModalidadeFrete) AS dsModalidade FROM fisModalidadeFrete ORDER BY "
                "cdModalidadeFrete"));
        Local->AbreConexao(*m_qry);
        Local->MontaComboBox(QString(), QStringLiteral("idModalidadeFrete"),
                             QStringLiteral("dsModalidade"), cmbModalidadeFrete, m_qry);
        m_modalidadesMontadas = true;
    }
    TGeral::LocalizaItemComboBox(cmbModalidadeFrete, id);
}

void TNotaFiscalConfig::MontaFormaPagamento(int id) {
    if (!m_formasMontadas) {
        m_qry->Close();
        m_qry->Parameters.Clear();
        m_qry->SQL.setText(QStringLiteral(
                "SELECT idTipoForma, UPPER(cdTipoForma || ' - ' || nmTipoForma) AS dsForma "
                "FROM finTipoFormaPagamento ORDER BY CAST(cdTipoForma AS INTEGER)"));
        Local->AbreConexao(*m_qry);
        Local->MontaComboBox(QString(), QStringLiteral("idTipoForma"), QStringLiteral("dsForma"),
                             cmbFormaPagamento, m_qry);
        m_formasMontadas = true;
    }
    TGeral::LocalizaItemComboBox(cmbFormaPagamento, id);
}

// ------------------------------------------------------------------ referenced key

void TNotaFiscalConfig::edtChaveChange() {
    const QString chave = edtChave->text().trimmed();
    if (chave.isEmpty()) {
        imgChaveValida->hide();
        imgChaveInvalida->hide();
        cdTipoDoc = 0;
        cmbTipoDoc->clear();
        return;
    }
    const bool valida = ValidarChaveNFe(chave);
    imgChaveValida->setVisible(valida);
    imgChaveInvalida->setVisible(!valida);
    if (valida) {
        LocalizaChaveDocumento();
    } else {
        cdTipoDoc = 0;
        cmbTipoDoc->clear();
    }
}

void TNotaFiscalConfig::LocalizaChaveDocumento() {
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(QStringLiteral(
            "SELECT idDoc, chDoc, cdTipo, Tipo, LojaFiscal FROM vwChaveDocumento WHERE chDoc = :ch "
            "ORDER BY cdTipo, idDoc LIMIT 1"));
    m_qry->ParamByName(QStringLiteral("ch")).Value = edtChave->text().trimmed();
    Local->AbreConexao(*m_qry);
    cmbTipoDoc->clear();
    if (m_qry->IsEmpty()) {
        cdTipoDoc = 0;
        cmbTipoDoc->addItem(QStringLiteral("CHAVE NÃO LOCALIZADA"), 0);
    } else {
        cdTipoDoc = m_qry->FieldByName(QStringLiteral("cdTipo")).AsInteger();
        cmbTipoDoc->addItem(m_qry->FieldByName(QStringLiteral("Tipo")).AsString().trimmed(),
                            m_qry->FieldByName(QStringLiteral("idDoc")).AsInteger());
    }
    cmbTipoDoc->setCurrentIndex(0);
}

// ------------------------------------------------------------------ save

bool TNotaFiscalConfig::Valida() {
    if (!m_nota.Devolucao() || cdTipoDoc != 0) return true;
    RecusaCampo(QStringLiteral("Informe uma chave válida!"), edtChave);
    return false;
}

void TNotaFiscalConfig::PreencheNota(nfe::NotaNFe& n) const {
    n.dsInfAdicionais = mmoInfAdicionais->toPlainText();
    n.vlFrete = valorNota(edtVlFrete);
    n.vlSeguro = valorNota(edtVlSeguro);
    n.idModalidadeFrete = TGeral::ChaveComboBox(cmbModalidadeFrete);
    n.idTipoFormaPagamento = TGeral::ChaveComboBox(cmbFormaPagamento);
    n.cdTipoDoc = cdTipoDoc;
    n.idDoc = cdTipoDoc != 0 ? TGeral::ChaveComboBox(cmbTipoDoc) : 0;
    n.vlCredito = valorNota(edtCredito);
}
