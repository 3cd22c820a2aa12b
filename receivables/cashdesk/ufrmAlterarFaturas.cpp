#include "ufrmAlterarFaturas.h"
#include "CodigoCarne.h"
#include "Correcoes.h"
#include "ValoresTela.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Parcelamento.h"
#include "platform/db/Query.h"
#include "receivables/ledger/Carne.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace recebiveis;

namespace {
enum { afRef, afVenc, afValor, afPagamento, afPago, afForma };
constexpr int afPaga = Qt::UserRole + 1;
constexpr int afValorFatura = Qt::UserRole + 2;

QDate afLeData(const QLineEdit* e) {
    return QDate::fromString(e->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}
} // namespace

TfrmAlterarFaturas::TfrmAlterarFaturas(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAlterarFaturas"));
    setWindowTitle(QStringLiteral("Baixa de Faturas"));
    setTag(100000058);
    edtCodigo = new TCodigoCarne(this, [this](const QString& cd) { MontaFaturas(cd); });
    cmbTipo = NovoCombo(this, "cmbTipo", QStringLiteral("Tipo Carnê"));
    cmbTipo->addItems({QStringLiteral("VENDA"), QStringLiteral("DUPLICATA")});
    cmbTipo->setEnabled(false);
    edtTipo = NovoEditLeitura(this, "edtTipo", QStringLiteral("Tipo Pessoa"), 16);
    edtDataVenda = NovoEditLeitura(this, "edtDataVenda", QStringLiteral("Data da Venda"), 16);
    edtNome = NovoEditLeitura(this, "edtNome", QStringLiteral("Cliente"));
    lsvFaturas = NovaLista(this, "lsvFaturas",
                           {QStringLiteral("Referência"), QStringLiteral("Vencimento"),
                            QStringLiteral("Valor"), QStringLiteral("Pagamento"),
                            QStringLiteral("VL. Pago"), QStringLiteral("Forma de Pagamento")});
    chkMarca = NovaCaixa(this, "chkMarca", QStringLiteral("&Marcar / Desmarcar todos"));
    Label10 = new QLabel(QStringLiteral("vl. Selecionado: "), this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label4 = new QLabel(QStringLiteral("Qt. 0"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    medtNovaReferencia =
            NovoEditMascara(this, "medtNovaReferencia", QStringLiteral("Referência Inicial"),
                            QStringLiteral("!99/99;1;_"));
    medtNovoVencimento =
            NovoEditMascara(this, "medtNovoVencimento", QStringLiteral("Vencimento Inicial"),
                            QStringLiteral("!99/99/9999;1;_"));
    medtNovoPagamento =
            NovoEditMascara(this, "medtNovoPagamento", QStringLiteral("Pagamento Inicial"),
                            QStringLiteral("!99/99/9999;1;_"));
    fedtValor = new TFloatEdt(this);
    fedtValor->setObjectName(QStringLiteral("fedtValor"));
    btnAlteraReferencia =
            NovoBotaoAcao(this, "btnAlteraReferencia", QStringLiteral("Alterar Ref."));
    Button1 = NovoBotaoAcao(this, "Button1", QStringLiteral("Alterar Venc."));
    Button2 = NovoBotaoAcao(this, "Button2", QStringLiteral("Alterar Pag."));
    Button3 = NovoBotaoAcao(this, "Button3", QStringLiteral("Alterar Valor."));
    Button3->setProperty("Tag", OpAlterarValorFatura);

    auto* info = new QGroupBox(QStringLiteral("INFORMAÇÕES"), this);
    auto* gi = new QGridLayout(info);
    Celula(gi, 0, 0, QStringLiteral("Código:"), edtCodigo);
    Celula(gi, 0, 1, QStringLiteral("Tipo Carnê:"), cmbTipo);
    Celula(gi, 0, 2, QStringLiteral("Tipo Pessoa:"), edtTipo);
    Celula(gi, 0, 3, QStringLiteral("Data da Venda:"), edtDataVenda);
    Celula(gi, 2, 0, QStringLiteral("Cliente:"), edtNome, 4);
    auto* g = new QGridLayout;
    Celula(g, 0, 0, QStringLiteral("Faturas:"), lsvFaturas, 4);
    g->addWidget(chkMarca, 2, 0);
    g->addWidget(Label10, 2, 2);
    g->addWidget(Label4, 2, 3);
    Celula(g, 3, 0, QStringLiteral("Referência Inicial:"), medtNovaReferencia);
    Celula(g, 3, 1, QStringLiteral("Vencimento Inicial:"), medtNovoVencimento);
    Celula(g, 3, 2, QStringLiteral("Pagamento Inicial:"), medtNovoPagamento);
    Celula(g, 3, 3, QStringLiteral("Valor:"), fedtValor);
    g->addWidget(btnAlteraReferencia, 5, 0);
    g->addWidget(Button1, 5, 1);
    g->addWidget(Button2, 5, 2);
    g->addWidget(Button3, 5, 3);
    auto* l = new QVBoxLayout(this);
    l->addWidget(info);
    l->addLayout(g, 1);
    resize(820, 560);

    connect(lsvFaturas, &QTreeWidget::itemChanged, this, [this] { AtualizaSelecao(); });
    Liga(chkMarca, &QCheckBox::clicked, [this] { chkMarcaClick(); });
    Liga(btnAlteraReferencia, &QPushButton::clicked, [this] { btnAlteraReferenciaClick(); });
    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
    Liga(Button3, &QPushButton::clicked, [this] { Button3Click(); });
}

void TfrmAlterarFaturas::MontaFaturas(const QString& cdCarne) {
    const std::optional<DadosCarne> carne = LeCarne(*DM->ADOConnection1, cdCarne);
    const QSignalBlocker b(lsvFaturas);
    lsvFaturas->clear();
    if (!carne) {
        m_cdCarne.clear();
        for (QLineEdit* e : {edtTipo, edtDataVenda, edtNome}) e->clear();
        AtualizaSelecao();
        Local->MSG_OK(QStringLiteral("Nenhum carnê encontrado!"));
        edtCodigo->setFocus();
        return;
    }
    m_cdCarne = cdCarne;
    edtCodigo->Mostra(cdCarne, carne->tipo);
    cmbTipo->setCurrentIndex(carne->tipo == 1 ? 0 : 1);
    edtTipo->setText(carne->tipoPessoa == QLatin1String("F") ? QStringLiteral("Pessoa Física")
                                                             : QStringLiteral("Pessoa Jurídica"));
    edtDataVenda->setText(carne->data.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    edtNome->setText(carne->nmPessoa.trimmed());
    for (const ParcelaCarne& p : carne->parcelas) {
        auto* it = new QTreeWidgetItem(
                lsvFaturas,
                {p.cdReferencia.trimmed(), p.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")),
                 Moeda(p.vlFatura),
                 p.paga ? p.dtPago.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                 p.paga ? Moeda(p.vlPago) : QString(), p.dsFormaPagamento.trimmed()});
        it->setData(afRef, Qt::UserRole, p.idFatura);
        it->setData(afRef, afPaga, p.paga);
        it->setData(afRef, afValorFatura, p.vlFatura.toPlainString(2));
        it->setCheckState(afRef, Qt::Unchecked);
        const QColor cor = p.paga ? QColor(Qt::darkGreen) : QColor(Qt::black);
        for (int c = 0; c <= afForma; ++c) it->setForeground(c, cor);
    }
    chkMarca->setChecked(false);
    AtualizaSelecao();
}

void TfrmAlterarFaturas::AtualizaSelecao() {
    Currency soma;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i)
        if (lsvFaturas->topLevelItem(i)->checkState(afRef) == Qt::Checked)
            soma += Currency::fromVariant(lsvFaturas->topLevelItem(i)->data(afRef, afValorFatura));
    Label10->setText(QStringLiteral("vl.Selecionado: ") + Moeda(soma));
    Label4->setText(QStringLiteral("QT. %1").arg(lsvFaturas->topLevelItemCount()));
}

void TfrmAlterarFaturas::chkMarcaClick() {
    {
        const QSignalBlocker b(lsvFaturas);
        for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i)
            lsvFaturas->topLevelItem(i)->setCheckState(
                    afRef, chkMarca->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    AtualizaSelecao();
}

QList<qint64> TfrmAlterarFaturas::Marcadas() const {
    QList<qint64> out;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i)
        if (lsvFaturas->topLevelItem(i)->checkState(afRef) == Qt::Checked)
            out << lsvFaturas->topLevelItem(i)->data(afRef, Qt::UserRole).toLongLong();
    return out;
}

void TfrmAlterarFaturas::Altera(int campo, const QList<QPair<qint64, QVariant>>& alteracoes) {
    try {
        AlteraFaturas(*DM->ADOConnection1, static_cast<CampoFatura>(campo), alteracoes,
                      Local->idUsuario, Local->nmLogin);
    } catch (const std::exception& e) {
        Local->MSG_OK(QString::fromUtf8(e.what()), true);
    }
    if (!m_cdCarne.isEmpty()) MontaFaturas(m_cdCarne);
}

void TfrmAlterarFaturas::btnAlteraReferenciaClick() {
    const QList<qint64> marcadas = Marcadas();
    const QStringList refs = NovasReferencias(medtNovaReferencia->text(), int(marcadas.size()));
    if (refs.size() != marcadas.size()) {
        Local->MSG_OK(QStringLiteral("Verifique a referência informada!"));
        medtNovaReferencia->setFocus();
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral(
                "Tem certeza que deseja modificar a referência das faturas ?")) != mrYes)
        return;
    QList<QPair<qint64, QVariant>> a;
    for (int i = 0; i < marcadas.size(); ++i) a << qMakePair(marcadas[i], QVariant(refs[i]));
    Altera(int(CampoFatura::Referencia), a);
}

void TfrmAlterarFaturas::Button1Click() {
    const QDate inicial = afLeData(medtNovoVencimento);
    if (!inicial.isValid()) {
        Local->MSG_OK(QStringLiteral("Verifique data informada!"));
        medtNovoVencimento->setFocus();
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral(
                "Tem certeza que deseja modificar o vencimento das faturas ?")) != mrYes)
        return;
    const QList<qint64> marcadas = Marcadas();
    QList<QPair<qint64, QVariant>> a;
    for (int k = 0; k < marcadas.size(); ++k)
        a << qMakePair(marcadas[k], QVariant(db::SomaMeses(inicial, k).startOfDay()));
    Altera(int(CampoFatura::Vencimento), a);
}

void TfrmAlterarFaturas::Button2Click() {
    const QDate inicial = afLeData(medtNovoPagamento);
    if (!inicial.isValid()) {
        Local->MSG_OK(QStringLiteral("Verifique data informada!"));
        medtNovoPagamento->setFocus();
        return;
    }
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvFaturas->topLevelItem(i);
        if (it->checkState(afRef) == Qt::Checked && !it->data(afRef, afPaga).toBool()) {
            Local->MSG_OK(
                    QStringLiteral(
                            "Não é possível alterar a data de pagamento das faturas selecionadas!"),
                    true);
            return;
        }
    }
    if (Local->MSG_SIM_NAO(QStringLiteral(
                "Tem certeza que deseja modificar o pagamento das faturas ?")) != mrYes)
        return;
    const QList<qint64> marcadas = Marcadas();
    QList<QPair<qint64, QVariant>> a;
    for (int k = 0; k < marcadas.size(); ++k)
        a << qMakePair(marcadas[k], QVariant(db::SomaMeses(inicial, k).startOfDay()));
    Altera(int(CampoFatura::Pagamento), a);
}

// The value is changed by holders of its right; nothing claims a record that
// is not written.
void TfrmAlterarFaturas::Button3Click() {
    if (!Local->PossuiOperacao(OpAlterarValorFatura)) {
        Local->MSG_OK(QStringLiteral("Você não possui permissão para alterar o valor da fatura!"),
                      true);
        return;
    }
    const Currency valor = ValorDe(fedtValor);
    if (valor <= Currency()) {
        Local->MSG_OK(QStringLiteral("Informe o valor da fatura!"));
        fedtValor->setFocus();
        return;
    }
    if (Local->MSG_SIM_NAO(
                QStringLiteral("Tem certeza que deseja modificar o valor das faturas ?")) != mrYes)
        return;
    QList<QPair<qint64, QVariant>> a;
    for (qint64 f : Marcadas()) a << qMakePair(f, valor.toVariant());
    Altera(int(CampoFatura::Valor), a);
}
