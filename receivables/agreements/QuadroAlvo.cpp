/*
 * Builds and fills the part that agreement forms share: customer box, amounts owed, instalment
 * list and bottom buttons. A form calls MontaQuadroAlvo first, because it creates the controls
 * that MostraAlvo writes to, and then calls MostraAlvo for each target it loads. The other methods
 * are static and keep no state: one makes the button row, one reads the days until an agreement
 * breaks, and one asks for the final confirmation.
 */
#include "QuadroAlvo.h"
#include "Acordos.h"
#include "Campos.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace recebiveis {

QGroupBox* QuadroAlvo::MontaQuadroAlvo(QWidget* form, const QString& titulo) {
    auto* quadro = new QGroupBox(titulo, form);
    const auto rotulo = [quadro](const char* nome) {
        auto* l = new QLabel(quadro);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    lblLblCliente = rotulo("lblLblCliente");
    lblLblTelefone = rotulo("lblLblTelefone");
    lblLblEndereco = rotulo("lblLblEndereco");
    lblLblBairroCidade = rotulo("lblLblBairroCidade");
    lblTipo = rotulo("lblTipo");
    iedtCodigo = new TIntegerEdt(quadro);
    iedtCodigo->setObjectName(QStringLiteral("iedtCodigo"));
    iedtCodigo->setReadOnly(true);
    iedtCodigo->setFocusPolicy(Qt::NoFocus);
    auto* gc = new QGridLayout(quadro);
    gc->addWidget(new QLabel(QStringLiteral("Cliente:"), quadro), 0, 0);
    gc->addWidget(lblLblCliente, 0, 1);
    gc->addWidget(lblTipo, 0, 2);
    gc->addWidget(iedtCodigo, 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("Telefone:"), quadro), 1, 0);
    gc->addWidget(lblLblTelefone, 1, 1, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("Endereço:"), quadro), 2, 0);
    gc->addWidget(lblLblEndereco, 2, 1, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("Bairro/Cidade:"), quadro), 3, 0);
    gc->addWidget(lblLblBairroCidade, 3, 1, 1, 3);
    gc->setColumnStretch(1, 1);

    // These fields and the list are children of the form, not of the box, and are in no layout
    // yet: the form must place them itself.
    fedtOriginal = CampoValor(form, "fedtOriginal", true);
    fedtMulta = CampoValor(form, "fedtMulta", true);
    edtVlNegociar = CampoValor(form, "edtVlNegociar", true);
    lsvParcelas = NovaLista(form, "lsvParcelas",
                            {QStringLiteral("Ref."), QStringLiteral("Vencimento"),
                             QStringLiteral("Parcela"), QStringLiteral("Multa"),
                             QStringLiteral("Total")});
    return quadro;
}

void QuadroAlvo::MostraAlvo(const AlvoAcordo& alvo, const QString& tipo, qint64 codigo,
                            bool marcaveis) {
    lblLblCliente->setText(alvo.nmPessoa);
    lblLblTelefone->setText(alvo.Telefones);
    lblLblEndereco->setText(alvo.nmLogradouro);
    lblLblBairroCidade->setText(alvo.Cidade);
    lblTipo->setText(tipo);
    iedtCodigo->setValor(static_cast<int>(codigo));
    // Emptied first, so that loading a second target does not add its instalments to those of the
    // one before.
    lsvParcelas->clear();
    const QDate hoje = Local->dtServidor.date();
    for (const ParcelaAberta& p : alvo.parcelas) {
        auto* it = new QTreeWidgetItem(
                lsvParcelas,
                {p.cdReferencia, p.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")),
                 ValorLista(p.vlFatura), ValorLista(p.vlMulta), ValorLista(p.total())});
        // The row keeps its instalment's key in column 0, since the visible texts do not identify
        // it.
        it->setData(0, Qt::UserRole, p.idFatura);
        if (marcaveis) {
            // Setting a check state is what makes Qt draw the tick box. These rows keep the
            // default colour.
            it->setCheckState(0, Qt::Unchecked);
            continue;
        }
        // Only the dates are compared, and strictly: an instalment due today is still black, one
        // due yesterday is red.
        const QColor cor = p.dtVencimento.date() < hoje ? QColor(Qt::red) : QColor(Qt::black);
        for (int c = 0; c < lsvParcelas->columnCount(); ++c) it->setForeground(c, cor);
    }
    fedtOriginal->setValor(alvo.vlOriginal().toDouble());
    fedtMulta->setValor(alvo.vlMulta().toDouble());
    // What is owed before any discount: 1,000.00 original and 50.00 interest show 1,050.00. A form
    // that grants a discount has to take it off itself.
    edtVlNegociar->setValor((alvo.vlOriginal() + alvo.vlMulta()).toDouble());
}

// The buttons come back through the reference parameters, so the form's own pointers are set here.
// The row has no parent until the form adds it to its layout.
QHBoxLayout* QuadroAlvo::MontaBotoesAcordo(QWidget* form, QPushButton*& outra,
                                           QPushButton*& cancela, QPushButton*& grava) {
    outra = NovoBotaoAcao(form, "btnOutraContrato", QStringLiteral("&Outra Venda"));
    cancela = NovoBotaoAcao(form, "btnCancela", QStringLiteral("&Cancelar"));
    grava = NovoBotaoAcao(form, "btnGrava", QStringLiteral("&Gravar"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(outra);
    botoes->addStretch();
    botoes->addWidget(cancela);
    botoes->addWidget(grava);
    return botoes;
}

std::optional<int> QuadroAlvo::LeDiasQuebra() {
    try {
        // The read throws when the setting is missing or empty. It is caught here, so the caller
        // must test the result before using it.
        return DiasQuebraAcordo(*DM->ADOConnection1);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return std::nullopt;
    }
}

bool QuadroAlvo::ConfirmaAcordo(const AlvoAcordo& alvo) {
    // Any answer other than mrYes counts as a refusal.
    return Local->MSG_SIM_NAO(QStringLiteral("Acordo para o cliente: \n") +
                              alvo.nmPessoa.toUpper() +
                              QStringLiteral("\n\nDeseja confirmar a transação ?")) == mrYes;
}

} // namespace recebiveis
