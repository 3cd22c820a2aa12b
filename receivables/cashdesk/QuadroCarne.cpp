#include "QuadroCarne.h"
#include "Caixa.h"
#include "CodigoCarne.h"
#include "ValoresTela.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"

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

std::optional<QuadroCarne::DonoCarne> QuadroCarne::LeCarne(const QString& cdCarne) {
    std::optional<DadosCarne> carne = recebiveis::LeCarne(*DM->ADOConnection1, cdCarne);
    if (!carne) return std::nullopt;
    edtCodigo->Mostra(cdCarne, carne->tipo);
    DonoCarne d;
    d.tipo = carne->tipo;
    d.id = carne->id;
    d.idVendedor = static_cast<int>(carne->idVendedor);
    d.qtdAbertas = carne->parcelas.first().qtdAbertas;
    edtTipo->setText(carne->tipoPessoa == QLatin1String("F") ? QStringLiteral("Pessoa Física")
                                                             : QStringLiteral("Pessoa Jurídica"));
    edtDataVenda->setText(carne->data.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    edtNome->setText(carne->nmPessoa.trimmed());
    cmbTipo->setCurrentIndex(carne->tipo == 1 ? 0 : 1);
    d.parcelas = std::move(carne->parcelas);
    return d;
}

void QuadroCarne::LimpaQuadroCarne() {
    edtTipo->clear();
    edtDataVenda->clear();
    edtNome->clear();
}

bool QuadroCarne::ListaAbertas(const DonoCarne& dono, const QDate& hoje) {
    m_abertas.clear();
    for (const ParcelaCarne& p : dono.parcelas)
        if (!p.paga) m_abertas << p;
    for (int i = 0; i < m_abertas.size(); ++i) {
        const ParcelaCarne& p = m_abertas[i];
        auto* it = new QTreeWidgetItem(lsvFaturas,
                                       {p.cdReferencia.trimmed(),
                                        p.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")),
                                        Moeda(p.vlFatura), Moeda(p.vlDesconto), Moeda(p.vlMulta),
                                        p.dsFormaPagamento.trimmed()});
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
