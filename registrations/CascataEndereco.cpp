/*
 * Keeps the state, city, district and street combos of an address in step and shows the CEP of the
 * chosen street. Each Monta step runs a query filtered by the keys selected in the combos above
 * it, so the steps must run from state down to street. A choice made by the user reloads the
 * levels below it, while Carrega fills the four levels for a known address. The steps share one
 * query object, which each closes when done, and the Logradouro map, which holds the CEPs of the
 * streets now listed. Monta creates the widgets, builds the object around them and connects the
 * events.
 */
#include "CascataEndereco.h"
#include "core/CamposCadastro.h"
#include "ConsultaCEP.h"
#include "core/Local.h"
#include "core/ufrmCad_SP.h"
#include "platform/ui/EditMask.h"
#include "ufrmBuscaCEP.h"
#include "ufrmCadBairro.h"
#include "ufrmCadLogradouro.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

// Only pointers are kept: the query and the widgets must outlive this object. The query is reused
// by each step, so it must not be holding another open result of the caller's.
TCascataEndereco::TCascataEndereco(db::Query* qry, Controles controles, TextoEstado texto,
                                   bool cepAoMontarLogradouro)
    : m_qry(qry), m_c(controles), m_texto(texto), m_cepAoMontar(cepAoMontarLogradouro) {}

// Works only on its arguments, so a combo outside the cascade can be filled the same way.
void TCascataEndereco::MontaEstadoEm(db::Query* qry, QComboBox* cmb, int idEstado,
                                     TextoEstado texto) {
    QString coluna = QStringLiteral("sgEstado");
    QString ordem = QStringLiteral("nmEstado");
    // The list is sorted by what the text starts with: "SP - São Paulo" sorts by the abbreviation,
    // "São Paulo - SP" by the name. The plain abbreviation keeps the name order set above.
    if (texto == TextoEstado::SiglaNome) {
        coluna = QStringLiteral("sgEstado || ' - ' || nmEstado");
        ordem = QStringLiteral("sgEstado");
    } else if (texto == TextoEstado::NomeSigla) {
        coluna = QStringLiteral("nmEstado || ' - ' || sgEstado");
    }
    // The query still carries the SQL and parameters of the step before; clearing them keeps an
    // old :idEstado or :idCidade from staying behind in a statement that has none.
    qry->Close();
    qry->Parameters.Clear();
    qry->SQL.setText(QStringLiteral("SELECT idEstado, %1 AS dsEstado FROM tbgEstado ORDER BY %2")
                             .arg(coluna, ordem));
    Local->AbreConexao(*qry);
    Local->MontaComboBox(QStringLiteral("- UF -"), QStringLiteral("idEstado"),
                         QStringLiteral("dsEstado"), cmb, qry);
    qry->Close();
    TGeral::LocalizaItemComboBox(cmb, idEstado);
}

void TCascataEndereco::MontaCidadeEm(db::Query* qry, QComboBox* cidade, const QComboBox* estado,
                                     int idCidade) {
    qry->Close();
    qry->Parameters.Clear();
    qry->SQL.setText(QStringLiteral("SELECT idCidade, nmCidade FROM tbgCidade WHERE idEstado = "
                                    ":idEstado ORDER BY nmCidade, idCidade"));
    // The state comes from the combo's current selection, not from an argument, so the state list
    // must be filled and positioned before this runs.
    qry->ParamByName(QStringLiteral("idEstado")).Value = TGeral::ChaveComboBox(estado);
    Local->AbreConexao(*qry);
    Local->MontaComboBox(QStringLiteral("- CIDADES -"), QStringLiteral("idCidade"),
                         QStringLiteral("nmCidade"), cidade, qry);
    qry->Close();
    TGeral::LocalizaItemComboBox(cidade, idCidade);
}

void TCascataEndereco::MontaEstado(int idEstado) {
    MontaEstadoEm(m_qry, m_c.estado, idEstado, m_texto);
}

void TCascataEndereco::MontaCidade(int idCidade) {
    MontaCidadeEm(m_qry, m_c.cidade, m_c.estado, idCidade);
}

// Filters by state and city together: a city that does not belong to the selected state gives an
// empty list, not the districts of another state.
void TCascataEndereco::MontaBairro(int idBairro) {
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(QStringLiteral("SELECT B.idBairro, B.nmBairro FROM tbgBairro B "
                                      "INNER JOIN tbgCidade C ON C.idCidade = B.idCidade "
                                      "WHERE C.idEstado = :idEstado AND C.idCidade = :idCidade "
                                      "ORDER BY B.nmBairro, B.idBairro"));
    m_qry->ParamByName(QStringLiteral("idEstado")).Value = TGeral::ChaveComboBox(m_c.estado);
    m_qry->ParamByName(QStringLiteral("idCidade")).Value = TGeral::ChaveComboBox(m_c.cidade);
    Local->AbreConexao(*m_qry);
    Local->MontaComboBox(QStringLiteral("- BAIRROS -"), QStringLiteral("idBairro"),
                         QStringLiteral("nmBairro"), m_c.bairro, m_qry);
    m_qry->Close();
    TGeral::LocalizaItemComboBox(m_c.bairro, idBairro);
}

void TCascataEndereco::MontaLogradouro(int idLogradouro) {
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(QStringLiteral(
            "SELECT L.idLogradouro, L.nmLogradouro, L.cdCEP FROM tbgLogradouro L "
            "INNER JOIN tbgBairro B ON B.idBairro = L.idBairro "
            "INNER JOIN tbgCidade C ON C.idCidade = B.idCidade "
            "INNER JOIN tbgEstado E ON E.idEstado = C.idEstado "
            "WHERE E.idEstado = :idEstado AND C.idCidade = :idCidade AND B.idBairro = :idBairro "
            "ORDER BY L.nmLogradouro, L.idLogradouro"));
    m_qry->ParamByName(QStringLiteral("idEstado")).Value = TGeral::ChaveComboBox(m_c.estado);
    m_qry->ParamByName(QStringLiteral("idCidade")).Value = TGeral::ChaveComboBox(m_c.cidade);
    m_qry->ParamByName(QStringLiteral("idBairro")).Value = TGeral::ChaveComboBox(m_c.bairro);
    Local->AbreConexao(*m_qry);
    // Emptied first, so that CEPs of the previous district's streets do not linger.
    Logradouro.clear();
    // The first pass over the result stores the CEP by street id, because the combo receives only
    // id and name. It leaves the query at its end, hence the First() before the combo is filled.
    for (m_qry->First(); !m_qry->Eof(); m_qry->Next())
        Logradouro.insert(m_qry->FieldByName(QStringLiteral("idLogradouro")).AsInteger(),
                          m_qry->FieldByName(QStringLiteral("cdCEP")).AsString().trimmed());
    m_qry->First();
    Local->MontaComboBox(QStringLiteral("- LOGRADOURO -"), QStringLiteral("idLogradouro"),
                         QStringLiteral("nmLogradouro"), m_c.logradouro, m_qry);
    m_qry->Close();
    TGeral::LocalizaItemComboBox(m_c.logradouro, idLogradouro);
    // With this option a plain load also writes the CEP field. Without it the field keeps its text
    // until one of the handlers or BuscaCEP sets it.
    if (m_cepAoMontar) MostraCEP();
}

// The order is essential, since each step reads the selections made before it. Carrega(3, 40, 500,
// 7000) selects state 3, lists its cities and selects 40, lists that city's districts and selects
// 500, then lists that district's streets and selects 7000.
void TCascataEndereco::Carrega(int idEstado, int idCidade, int idBairro, int idLogradouro) {
    MontaEstado(idEstado);
    MontaCidade(idCidade);
    MontaBairro(idBairro);
    MontaLogradouro(idLogradouro);
}

int TCascataEndereco::idLogradouro() const { return TGeral::ChaveComboBox(m_c.logradouro); }

// A street id missing from the map, such as 0 when none is chosen, gives an empty text and so
// clears the field.
void TCascataEndereco::MostraCEP() { m_c.cep->setText(Logradouro.value(idLogradouro())); }

// Passing 0 drops the old choices below the state, and each lower list is queried again under the
// new selection. The closing MostraCEP is needed because MontaLogradouro refreshes the CEP only
// when m_cepAoMontar is set.
void TCascataEndereco::EstadoChange() {
    MontaCidade(0);
    MontaBairro(0);
    MontaLogradouro(0);
    MostraCEP();
}

void TCascataEndereco::CidadeChange() {
    MontaBairro(0);
    MontaLogradouro(0);
    MostraCEP();
}

void TCascataEndereco::BairroChange() {
    MontaLogradouro(0);
    MostraCEP();
}

void TCascataEndereco::LogradouroChange() { MostraCEP(); }

void TCascataEndereco::NovoBairro() {
    // The new district is created under the selected city, so a key of 0, meaning none chosen,
    // stops here before the dialog opens.
    const int idCidade = TGeral::ChaveComboBox(m_c.cidade);
    if (idCidade == 0) {
        Local->MSG_OK(QStringLiteral("Selecione o município!"), true);
        m_c.cidade->setFocus();
        return;
    }
    TfrmCadBairro f;
    f.idCidade = idCidade;
    f.Secundaria = true;
    // The dialog hands back the new id as text in Local->Coringa. On cancel or a blank text the
    // lists and the current selection stay as they were.
    if (Local->ShowModal(f) != mrOk || Local->Coringa.trimmed().isEmpty()) return;
    // Reloading from the database brings the new district into the list and selects it. The
    // streets must follow, as those listed belong to the district chosen before.
    MontaBairro(Local->Coringa.toInt());
    MontaLogradouro(0);
    MostraCEP();
}

void TCascataEndereco::NovoLogradouro() {
    const int idBairro = TGeral::ChaveComboBox(m_c.bairro);
    if (idBairro == 0) {
        Local->MSG_OK(QStringLiteral("Selecione o bairro!"), true);
        m_c.numero->setFocus();
        return;
    }
    TfrmCadLogradouro f;
    f.idBairro = idBairro;
    f.Secundaria = true;
    if (Local->ShowModal(f) != mrOk || Local->Coringa.trimmed().isEmpty()) return;
    // Only the street list is rebuilt, since the district has not changed; this also adds the new
    // street's CEP to the map that MostraCEP reads.
    MontaLogradouro(Local->Coringa.toInt());
    MostraCEP();
}

void TCascataEndereco::BuscaCEP() {
    TfrmBuscaCEP f;
    if (Local->ShowModal(f) != mrOk) return;
    // When the search brings no id at all, the address on screen is kept. A partial result, say
    // state and city with district and street at 0, is still loaded.
    if (f.idEstado == 0 && f.idCidade == 0 && f.idBairro == 0 && f.idLogradouro == 0) return;
    Carrega(f.idEstado, f.idCidade, f.idBairro, f.idLogradouro);
    // Has to come after Carrega, which may write the CEP of the selected street. The searched CEP
    // thus wins, and remains even when no street was matched.
    m_c.cep->setText(ui::maskText(f.medtCEP).trimmed());
    const QString complemento = f.edtComplemento->text().trimmed();
    // RespostaCEP::ND is a marker and not an address text, so it becomes an empty field.
    m_c.complemento->setText(complemento == RespostaCEP::ND ? QString() : complemento);
    // The number typed earlier belonged to the former address.
    m_c.numero->clear();
}

void TCascataEndereco::Liga(TfrmSimples* form, QToolButton* novoBairro, QToolButton* novoLogradouro,
                            QToolButton* buscaCEP) {
    // QComboBox::activated fires when the user picks an item, not when code changes the selection,
    // so refilling the lists does not set off the cascade again. The form is the connection's
    // context, which ends it with the form, but the lambda also captures this: the object must
    // exist for as long as the form can deliver these events.
    auto combo = [this, form](QComboBox* cmb, void (TCascataEndereco::*passo)()) {
        QObject::connect(cmb, &QComboBox::activated, form, [this, form, passo] {
            form->Evento([this, passo] { (this->*passo)(); });
        });
    };
    combo(m_c.estado, &TCascataEndereco::EstadoChange);
    combo(m_c.cidade, &TCascataEndereco::CidadeChange);
    combo(m_c.bairro, &TCascataEndereco::BairroChange);
    combo(m_c.logradouro, &TCascataEndereco::LogradouroChange);
    auto botao = [this, form](QToolButton* b, void (TCascataEndereco::*passo)()) {
        // A form without one of the buttons passes null, and that action is simply not connected.
        if (!b) return;
        QObject::connect(b, &QToolButton::clicked, form, [this, form, passo] {
            form->Evento([this, passo] { (this->*passo)(); });
        });
    };
    // The "+" buttons are for an entry the list lacks: Tab reaches them,
    // Enter goes from field to field.
    for (QToolButton* b : {novoBairro, novoLogradouro})
        if (b) b->setProperty("EnterSalta", true);
    botao(novoBairro, &TCascataEndereco::NovoBairro);
    botao(novoLogradouro, &TCascataEndereco::NovoLogradouro);
    botao(buscaCEP, &TCascataEndereco::BuscaCEP);
}

std::unique_ptr<TCascataEndereco> TCascataEndereco::Monta(TfrmSimples* form, QWidget* pai,
                                                          db::Query* qry, const Membros& m,
                                                          const OpcoesGrupo& o) {
    // Must run first: it creates the widgets and stores them through m, and the Controles below
    // copy those pointers.
    QGroupBox* caixa = MontaGrupo(pai, m, o);
    auto bloco = std::make_unique<TCascataEndereco>(qry,
                                                    Controles{.estado = m.estado,
                                                              .cidade = m.cidade,
                                                              .bairro = m.bairro,
                                                              .logradouro = m.logradouro,
                                                              .cep = m.cep,
                                                              .numero = m.numero,
                                                              .complemento = m.complemento},
                                                    o.texto, o.cepAoMontarLogradouro);
    bloco->m_caixa = caixa;
    // m.buscaCEP is the address of the form's button pointer, and null when the form wants no
    // search button. The caller owns the returned block, while the group box belongs to its parent
    // widget.
    bloco->Liga(form, m.novoBairro, m.novoLogradouro, m.buscaCEP ? *m.buscaCEP : nullptr);
    return bloco;
}

// Although m is const, its members refer to the form's own pointers, so the assignments below fill
// the form's fields.
QGroupBox* TCascataEndereco::MontaGrupo(QWidget* pai, const Membros& m, const OpcoesGrupo& o) {
    auto* caixa = new QGroupBox(QStringLiteral("Endereço"), pai);
    caixa->setObjectName(QStringLiteral("gbEndereco"));
    auto* e = new QGridLayout(caixa);
    m.estado = NovoCombo(caixa, o.nomeEstado, o.rotuloEstado);
    m.cidade = NovoCombo(caixa, o.nomeCidade, QStringLiteral("Município"));
    m.bairro = NovoCombo(caixa, "cmbBairro", QStringLiteral("Bairro"));
    m.novoBairro = NovoBotao(caixa, "SpeedButton1", QStringLiteral("Novo bairro"));
    m.logradouro = NovoCombo(caixa, "cmbLogradouro", QStringLiteral("Logradouro"));
    m.novoLogradouro = NovoBotao(caixa, "SpeedButton2", QStringLiteral("Novo logradouro"));
    // The CEP is the chosen street's: shown, never typed.
    m.cep = NovoEditMascara(caixa, "medtCEP", QStringLiteral("CEP"),
                            QStringLiteral("!99999\\-999;0;_"));
    m.cep->setReadOnly(true);
    // A read-only field can still take the focus; this also keeps Tab and mouse clicks from
    // stopping on it.
    m.cep->setFocusPolicy(Qt::NoFocus);
    // Stands for either the bare field or the field joined with its search button, so the layout
    // below places one widget in both cases.
    QWidget* cep = m.cep;
    if (m.buscaCEP) {
        *m.buscaCEP =
                NovoBotao(caixa, "SpeedButton4", QStringLiteral("Buscar endereço na internet"),
                          QStringLiteral("CEP"));
        cep = ComBotao(m.cep, *m.buscaCEP);
    }
    m.numero = NovoEdit(caixa, "edtNumero", QStringLiteral("Número"), 10);
    m.complemento = NovoEdit(caixa, "edtComplemento", QStringLiteral("Complemento"), 100);
    MaiusculasAoDigitar(m.complemento);
    // Both rows fill the same five columns. The first uses 1 + 2 + 2 and the second 1 + 2 + 1 + 1,
    // so a changed span has to be balanced within its row and with the stretch factors below.
    Celula(e, 0, 0, o.rotuloEstado, m.estado);
    Celula(e, 0, 1, QStringLiteral("Município"), m.cidade, 2);
    Celula(e, 0, 3, QStringLiteral("Bairro"), ComBotao(m.bairro, m.novoBairro), 2);
    Celula(e, 1, 0, QStringLiteral("CEP"), cep);
    Celula(e, 1, 1, o.rotuloLogradouro, ComBotao(m.logradouro, m.novoLogradouro), 2);
    Celula(e, 1, 3, QStringLiteral("Número*"), m.numero);
    Celula(e, 1, 4, QStringLiteral("Complemento"), m.complemento);
    // The names of city, district and street need the room, not the state or the CEP.
    for (const auto& [coluna, peso] : {std::pair{0, 2}, {1, 2}, {2, 2}, {3, 1}, {4, 2}})
        e->setColumnStretch(coluna, peso);
    return caixa;
}
