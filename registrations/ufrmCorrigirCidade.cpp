/*
 * Adapts the shared merge window to cities, with the state as their parent. The base class calls
 * MontaPais when the window is shown, a change of state reloads the candidates through TrocaPai,
 * and Corrige asks SetInsertCorreto for the values of the correct city.
 */
#include "ufrmCorrigirCidade.h"
#include "core/Local.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// The repointing parameters end in Nova and Anterior here, but in Novo and Antigo for districts
// and streets, which is why Definicao carries each parameter name in full.
TfrmCorrigirEndereco::Definicao definicaoCidades() {
    TfrmCorrigirEndereco::Definicao d;
    d.caption = QStringLiteral("Corrigir Cidades");
    d.nomeCandidatos = "lbCidade";
    d.rotuloCandidatos = QStringLiteral("CIDADES PARA CORREÇÃO");
    d.rotuloSelecionadas = QStringLiteral("CIDADES SELECIONADAS");
    d.nomeCorreto = "edtCidade";
    d.rotuloCorreto = QStringLiteral("Nome Correto da Cidade");
    d.msgSelecaoVazia = QStringLiteral("Informe as Cidades que Serão Corrigidas!");
    d.msgNomeVazio = QStringLiteral("Informe o Nome Correto da Cidade!");
    d.msgSucesso = QStringLiteral("Cidade corrigidas com Sucesso");
    d.spi = QStringLiteral("SPItbgCidade2");
    d.spu = QStringLiteral("SPUCorrigeCidade");
    d.spd = QStringLiteral("SPDtbgCidade");
    d.chaveNova = QStringLiteral("@idCidade");
    d.paramNovo = QStringLiteral("@idCidadeNova");
    d.paramAntigo = QStringLiteral("@idCidadeAnterior");
    d.chaveExclui = QStringLiteral("@idCidade");
    d.cdOperacao = 100000257;
    return d;
}

} // namespace

TfrmCorrigirCidades::TfrmCorrigirCidades(QWidget* parent)
    : TfrmCorrigirEndereco(definicaoCidades(), parent) {
    setObjectName(QStringLiteral("frmCorrigirCidades"));
    lbCidade = lbCandidatos;
    edtCidade = edtCorreto;
    cbbEstado = new QComboBox(this);
    cbbEstado->setObjectName(QStringLiteral("cbbEstado"));
    layPais->addRow(QStringLiteral("Estado"), cbbEstado);
    Liga(cbbEstado, &QComboBox::currentIndexChanged, [this] { cbbEstadoChange(); });
}

int TfrmCorrigirCidades::ChavePai() const { return TGeral::ChaveComboBox(cbbEstado); }

QString TfrmCorrigirCidades::SqlCandidatos() const {
    // The parameter must stay named idPai and the columns id and nome, since TrocaPai refers to
    // them by those names.
    return QStringLiteral("SELECT idCidade AS id, nmCidade AS nome FROM tbgCidade WHERE idEstado = "
                          ":idPai ORDER BY nmCidade");
}

void TfrmCorrigirCidades::MontaPais() {
    MontaCombo(cbbEstado,
               QStringLiteral(
                       "SELECT idEstado AS id, nmEstado AS nome FROM tbgEstado ORDER BY nmEstado"),
               QStringLiteral("--ESCOLHA UM ESTADO"));
}

void TfrmCorrigirCidades::cbbEstadoChange() { TrocaPai(); }

// Runs inside Corrige's transaction, after the parameters were cleared and the output key was
// declared, so it should only add to them. The new city goes into the state whose cities were
// listed.
void TfrmCorrigirCidades::SetInsertCorreto() {
    SPI.ParamByName(QStringLiteral("@nmCidade")).Value = edtCidade->text().trimmed();
    SPI.ParamByName(QStringLiteral("@idEstado")).Value = ChavePai();
}
