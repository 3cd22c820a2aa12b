/*
 * Adapts the shared merge window to streets, which need two choosers and a postal code. The city
 * fills the district combo, and the district is the parent whose streets TrocaPai lists. Before a
 * merge the base class calls ValidaCorretos, which demands a complete CEP, and during it
 * SetInsertCorreto, which sends that CEP with the name and district. Both read it through
 * cepDigitado, so the value checked is the value stored.
 */
#include "ufrmCorrigirLogradouro.h"
#include "ufrmCorrigirBairro.h"
#include "core/Local.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/FieldSizing.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>

namespace {

TfrmCorrigirEndereco::Definicao definicaoLogradouros() {
    TfrmCorrigirEndereco::Definicao d;
    d.caption = QStringLiteral("Corrigir Logradouros");
    d.nomeCandidatos = "lbLogradouro";
    d.rotuloCandidatos = QStringLiteral("LOGRADOUROS PARA CORREÇÃO");
    d.rotuloSelecionadas = QStringLiteral("LOGRADOUROS SELECIONADOS");
    d.nomeCorreto = "edtLogradouro";
    d.rotuloCorreto = QStringLiteral("Nome Correto do Logradouro");
    d.msgSelecaoVazia = QStringLiteral("Informe os Logradouros que Serão Corrigidas!");
    d.msgNomeVazio = QStringLiteral("Informe o Nome Correto do logradouro!");
    d.msgSucesso = QStringLiteral("Logradouro corrigidos com Sucesso");
    d.spi = QStringLiteral("SPItbgLogradouro");
    d.spu = QStringLiteral("SPUCorrigeLogradouro");
    d.spd = QStringLiteral("SPDtbgLogradouro");
    d.chaveNova = QStringLiteral("@idLogradouro");
    d.paramNovo = QStringLiteral("@idLogradouroNovo");
    d.paramAntigo = QStringLiteral("@idLogradouroAntigo");
    d.chaveExclui = QStringLiteral("@idLogradouro");
    d.cdOperacao = 100000259;
    return d;
}

} // namespace

TfrmCorrigirLogradouro::TfrmCorrigirLogradouro(QWidget* parent)
    : TfrmCorrigirEndereco(definicaoLogradouros(), parent) {
    setObjectName(QStringLiteral("frmCorrigirLogradouro"));
    lbLogradouro = lbCandidatos;
    // The same widget as the base's edtCorreto, so the upper-case typing and the check for an
    // empty name apply to it as well.
    edtLogradouro = edtCorreto;
    cbbCidade = new QComboBox(this);
    cbbCidade->setObjectName(QStringLiteral("cbbCidade"));
    layPais->addRow(QStringLiteral("Cidade"), cbbCidade);
    cbbBairro = new QComboBox(this);
    cbbBairro->setObjectName(QStringLiteral("cbbBairro"));
    layPais->addRow(QStringLiteral("Bairro"), cbbBairro);
    edtCEP = new QLineEdit(this);
    edtCEP->setObjectName(QStringLiteral("edtCEP"));
    // The mask has five and three digit positions, eight in all, which is the length
    // ValidaCorretos asks for.
    ui::setEditMask(edtCEP, QStringLiteral("!99999-999;0;_"));
    ui::capLineEdit(edtCEP);
    layCorretos->addRow(QStringLiteral("CEP correto do Logradouro:"), edtCEP);
    Liga(cbbCidade, &QComboBox::currentIndexChanged, [this] { cbbCidadeChange(); });
    Liga(cbbBairro, &QComboBox::currentIndexChanged, [this] { cbbBairroChange(); });
}

// The district is the parent, not the city: the city only narrows the choice of districts.
int TfrmCorrigirLogradouro::ChavePai() const { return TGeral::ChaveComboBox(cbbBairro); }

QString TfrmCorrigirLogradouro::SqlCandidatos() const {
    return QStringLiteral("SELECT idLogradouro AS id, nmLogradouro AS nome FROM tbgLogradouro "
                          "WHERE idBairro = :idPai ORDER BY nmLogradouro");
}

void TfrmCorrigirLogradouro::MontaPais() {
    MontaCombo(cbbCidade, TfrmCorrigirBairros::SqlCidades(),
               QStringLiteral("--ESCOLHA UMA CIDADE"));
    // Emptied after the cities are loaded, so that no district of an earlier choice is left before
    // a city is picked.
    cbbBairro->clear();
}

void TfrmCorrigirLogradouro::cbbCidadeChange() {
    // The city travels in a parameter set of its own, because MontaCombo overwrites the parameters
    // of the shared query.
    db::Params p;
    p.ParamByName(QStringLiteral("idCidade")).Value = TGeral::ChaveComboBox(cbbCidade);
    MontaCombo(cbbBairro,
               QStringLiteral("SELECT idBairro AS id, nmBairro AS nome FROM tbgBairro WHERE "
                              "idCidade = :idCidade ORDER BY nmBairro"),
               QStringLiteral("--ESCOLHA UM BAIRRO"), p);
    // The streets listed belonged to a district of the previous city, so both lists go, including
    // the picks.
    LimpaListas();
}

void TfrmCorrigirLogradouro::cbbBairroChange() { TrocaPai(); }

// TrocaPai reaches this override through the virtual call, so a change of district or a finished
// merge clears the CEP together with the name.
void TfrmCorrigirLogradouro::LimpaCorretos() {
    TfrmCorrigirEndereco::LimpaCorretos();
    edtCEP->clear();
}

QString TfrmCorrigirLogradouro::cepDigitado() const {
    return TGeral::RetornaNumeros(ui::maskText(edtCEP));
}

bool TfrmCorrigirLogradouro::ValidaCorretos() {
    const QString cep = cepDigitado();
    // An empty CEP and a partial one get different messages: no digits asks for the CEP, while
    // 01310, with 5 of the 8 digits, is reported as incomplete. Either result stops btnGravarClick
    // before the transaction starts.
    if (cep.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe o CEP Correto do logradouro!"), true);
        edtCEP->setFocus();
        return false;
    }
    if (cep.size() < 8) {
        Local->MSG_OK(QStringLiteral("CEP informado está incompleto!"), true);
        edtCEP->setFocus();
        return false;
    }
    return true;
}

void TfrmCorrigirLogradouro::SetInsertCorreto() {
    // The correct street is created in the district whose streets were listed, the same one the
    // picked rows come from.
    SPI.ParamByName(QStringLiteral("@idBairro")).Value = ChavePai();
    SPI.ParamByName(QStringLiteral("@nmLogradouro")).Value = edtLogradouro->text().trimmed();
    SPI.ParamByName(QStringLiteral("@cdCEP")).Value = cepDigitado();
}
