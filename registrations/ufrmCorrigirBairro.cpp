/*
 * Supplies what the shared merge window needs to merge districts: texts and procedure names, a
 * city chooser, the candidate query and the insert parameters. Choosing a city runs TrocaPai,
 * which asks ChavePai and SqlCandidatos for the new list. The merge itself runs in the base class
 * and calls back SetInsertCorreto.
 */
#include "ufrmCorrigirBairro.h"
#include "core/Local.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// Built by a free function because the base constructor needs it before this class's own members
// exist. nomeCandidatos and nomeCorreto are bare pointers that the copy in m_def shares, so they
// must point to text that outlives the window, as literals do.
TfrmCorrigirEndereco::Definicao definicaoBairros() {
    TfrmCorrigirEndereco::Definicao d;
    d.caption = QStringLiteral("Corrigir Bairros");
    d.nomeCandidatos = "lbBairro";
    d.rotuloCandidatos = QStringLiteral("BAIRROS PARA CORREÇÃO");
    d.rotuloSelecionadas = QStringLiteral("BAIRROS SELECIONADOS");
    d.nomeCorreto = "edtBairro";
    d.rotuloCorreto = QStringLiteral("Nome Correto do Bairro");
    d.msgSelecaoVazia = QStringLiteral("Informe os bairro que Serão Corrigidas!");
    d.msgNomeVazio = QStringLiteral("Informe o Nome Correto do Bairro!");
    d.msgSucesso = QStringLiteral("Bairros corrigidos com Sucesso");
    d.spi = QStringLiteral("SPItbgBairro");
    d.spu = QStringLiteral("SPUCorrigeBairro");
    d.spd = QStringLiteral("SPDtbgBairro");
    d.chaveNova = QStringLiteral("@idBairro");
    d.paramNovo = QStringLiteral("@idBairroNovo");
    d.paramAntigo = QStringLiteral("@idBairroAntigo");
    d.chaveExclui = QStringLiteral("@idBairro");
    d.cdOperacao = 100000258;
    return d;
}

} // namespace

QString TfrmCorrigirBairros::SqlCidades() {
    // The state keeps cities of the same name apart, as in SANTA RITA - MA and SANTA RITA - PB.
    // MontaCombo reads the columns by the aliases id and nome.
    return QStringLiteral(
            "SELECT C.idCidade AS id, C.nmCidade || ' - ' || E.sgEstado AS nome FROM tbgCidade C "
            "INNER JOIN tbgEstado E ON E.idEstado = C.idEstado ORDER BY C.nmCidade, E.sgEstado");
}

TfrmCorrigirBairros::TfrmCorrigirBairros(QWidget* parent)
    : TfrmCorrigirEndereco(definicaoBairros(), parent) {
    setObjectName(QStringLiteral("frmCorrigirBairros"));
    // Second names for the widgets the base class made, not new ones.
    lbBairro = lbCandidatos;
    edtBairro = edtCorreto;
    cbbCidade = new QComboBox(this);
    cbbCidade->setObjectName(QStringLiteral("cbbCidade"));
    layPais->addRow(QStringLiteral("Cidade"), cbbCidade);
    Liga(cbbCidade, &QComboBox::currentIndexChanged, [this] { cbbCidadeChange(); });
}

int TfrmCorrigirBairros::ChavePai() const { return TGeral::ChaveComboBox(cbbCidade); }

QString TfrmCorrigirBairros::SqlCandidatos() const {
    return QStringLiteral("SELECT idBairro AS id, nmBairro AS nome FROM tbgBairro WHERE idCidade = "
                          ":idPai ORDER BY nmBairro");
}

void TfrmCorrigirBairros::MontaPais() {
    MontaCombo(cbbCidade, SqlCidades(), QStringLiteral("--ESCOLHA UMA CIDADE"));
}

void TfrmCorrigirBairros::cbbCidadeChange() { TrocaPai(); }

void TfrmCorrigirBairros::SetInsertCorreto() {
    SPI.ParamByName(QStringLiteral("@idCidade")).Value = ChavePai();
    SPI.ParamByName(QStringLiteral("@nmBairro")).Value = edtBairro->text().trimmed();
}
