#include "QuadroCarne.h"
#include "Caixa.h"
#include "CodigoCarne.h"
#include "ValoresTela.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace recebiveis {

QLineEdit* NovaLeitura(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

void ConfereDescontoDigitado(TFloatEdt* desconto, const TFloatEdt* juros) {
    if (DescontoDigitadoAceito(true, ValorDe(desconto), ValorDe(juros))) return;
    Local->MSG_OK(QStringLiteral("Só é possivel abater o valor dos juros!"), true);
    const QSignalBlocker b(desconto);
    desconto->setValor(0);
}

const ParcelaCarne* QuadroCarne::ParcelaSelecionada() const {
    if (m_abertas.isEmpty() || lsvFaturas->topLevelItemCount() == 0 ||
        lsvFaturas->topLevelItem(0)->checkState(0) != Qt::Checked)
        return nullptr;
    return &m_abertas.first();
}

void QuadroCarne::MontaQuadroCarne(TfrmSimples* form, std::function<void(const QString&)> carrega) {
    edtCodigo = new TCodigoCarne(form, std::move(carrega));
    cmbTipo = new QComboBox(form);
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    cmbTipo->addItems({QStringLiteral("VENDA"), QStringLiteral("DUPLICATA")});
    cmbTipo->setEnabled(false);
    edtTipo = NovaLeitura(form, "edtTipo");
    edtDataVenda = NovaLeitura(form, "edtDataVenda");
    edtNome = NovaLeitura(form, "edtNome");
    lsvFaturas = NovaLista(form, "lsvFaturas",
                           {QStringLiteral("Referência"), QStringLiteral("Vencimento"),
                            QStringLiteral("Valor"), QStringLiteral("Desconto"),
                            QStringLiteral("Juros"), QStringLiteral("Forma de Pagamento")});
    lsvFaturas->setEnabled(false);
}

std::optional<QuadroCarne::DonoCarne> QuadroCarne::LeCarne(db::Query& qry, const QString& cdCarne) {
    const int tipo = RetornaTipoCarne(cdCarne);
    qry.Close();
    qry.Parameters.Clear();
    qry.SQL.setText(SqlConsultaCarne(tipo));
    qry.ParamByName(QStringLiteral("cdCarne")).Value = cdCarne;
    Local->AbreConexao(qry);
    if (tipo < 0 || qry.IsEmpty()) {
        qry.Close();
        return std::nullopt;
    }
    const auto f = [&qry](const char* nome) { return qry.FieldByName(QLatin1String(nome)); };
    edtCodigo->Mostra(cdCarne, tipo);
    DonoCarne d;
    d.tipo = tipo;
    d.id = f("id").AsInteger();
    d.idVendedor = f("idVendedor").AsInteger();
    d.qtdAbertas = f("qtdAbertas").AsInteger();
    edtTipo->setText(f("Tipo").AsString() == QLatin1String("F")
                             ? QStringLiteral("Pessoa Física")
                             : QStringLiteral("Pessoa Jurídica"));
    edtDataVenda->setText(f("data").AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    edtNome->setText(f("nmPessoa").AsString().trimmed());
    cmbTipo->setCurrentIndex(tipo == 1 ? 0 : 1);
    for (qry.First(); !qry.Eof(); qry.Next())
        d.formas.insert(f("idFatura").AsInteger(), f("dsFormaPagamento").AsString().trimmed());
    qry.Close();
    return d;
}

void QuadroCarne::LimpaQuadroCarne() {
    edtTipo->clear();
    edtDataVenda->clear();
    edtNome->clear();
}

bool QuadroCarne::ListaAbertas(const QString& cdCarne, const QHash<qint64, QString>& formas,
                               const QDate& hoje) {
    m_abertas.clear();
    for (const ParcelaCarne& p : ConsultaCarne(*DM->ADOConnection1, cdCarne))
        if (!p.paga) m_abertas << p;
    for (int i = 0; i < m_abertas.size(); ++i) {
        const ParcelaCarne& p = m_abertas[i];
        auto* it = new QTreeWidgetItem(lsvFaturas,
                                       {p.cdReferencia.trimmed(),
                                        p.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")),
                                        Moeda(p.vlFatura), Moeda(p.vlDesconto), Moeda(p.vlMulta),
                                        formas.value(p.idFatura)});
        it->setData(0, Qt::UserRole, p.idFatura);
        it->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
        // The oldest open instalment is the one paid; the others are shown faded.
        const QColor cor =
                i == 0 ? (p.dtVencimento.date() < hoje ? QColor(Qt::red) : QColor(Qt::black))
                       : QColor(0xA3, 0xA3, 0xA3);
        for (int c = 0; c < lsvFaturas->columnCount(); ++c) {
            it->setForeground(c, cor);
            if (i == 0) it->setBackground(c, QColor(0xBF, 0xEA, 0xFF));
        }
    }
    return !m_abertas.isEmpty();
}

} // namespace recebiveis
