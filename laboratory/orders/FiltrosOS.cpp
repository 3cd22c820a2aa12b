#include "FiltrosOS.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace lab {

DiaDigitado LeDia(const QString& texto) {
    bool algumDigito = false;
    for (QChar c : texto) algumDigito = algumDigito || c.isDigit();
    if (!algumDigito) return {};
    const QDate d = QDate::fromString(texto.trimmed(), u"dd/MM/yyyy"_s);
    if (!d.isValid()) return {false, {}};
    return {true, d};
}

bool LePeriodo(QLineEdit* edtInicio, QLineEdit* edtFim, QDate& inicio, QDate& fim) {
    const DiaDigitado i = LeDia(edtInicio->text());
    if (!i.valido) {
        RecusaCampo(u"Verifique a Data Inicial Informada!"_s, edtInicio, true);
        return false;
    }
    const DiaDigitado f = LeDia(edtFim->text());
    if (!f.valido) {
        RecusaCampo(u"Verifique a Data Final Informada!"_s, edtFim, true);
        return false;
    }
    inicio = i.dia;
    fim = f.dia;
    return true;
}

void MontaLojasDoUsuario(db::Query* q, QComboBox* cmb, const QString& padrao) {
    MontaComboSQL(q,
                  u"SELECT L.idLoja, L.nmLoja FROM vwLoja L JOIN segUsuarioLoja UL ON UL.idLoja = "
                  u"L.idLoja "
                  "WHERE UL.idPessoa = :usuario ORDER BY L.nmLoja"_s,
                  padrao, u"idLoja"_s, u"nmLoja"_s, cmb, 0, {{u"usuario"_s, Local->idUsuario}});
}

void MontaUnidades(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idLoja) {
    MontaComboSQL(
            q,
            u"SELECT idUnidade, nmUnidade FROM tbgUnidade WHERE idLoja = :loja ORDER BY nmUnidade"_s,
            padrao, u"idUnidade"_s, u"nmUnidade"_s, cmb, 0, {{u"loja"_s, idLoja}});
}

void MontaSolicitantes(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idLoja,
                       qint64 idUnidade, const QString& campoTexto) {
    MontaComboSQL(
            q,
            u"SELECT idUsuario, nmUsuario, NomeEUsuario FROM vwUsuario WHERE dtInativo IS NULL "
            "AND (:loja = 0 OR idLoja = :loja) AND (:unidade = 0 OR idUnidade = :unidade) ORDER BY nmLogin"_s,
            padrao, u"idUsuario"_s, campoTexto, cmb, 0,
            {{u"loja"_s, idLoja}, {u"unidade"_s, idUnidade}});
}

void MontaCentrosDoUsuario(db::Query* q, QComboBox* cmb, const QString& padrao) {
    MontaComboSQL(
            q,
            u"SELECT C.idCentroResponsabilidade, C.nmCentroResponsabilidade FROM "
            u"labCentroResponsabilidade C "
            "JOIN labUsuarioCentro UC ON UC.idCentroResponsabilidade = C.idCentroResponsabilidade "
            "WHERE UC.idPessoa = :usuario ORDER BY C.nmCentroResponsabilidade"_s,
            padrao, u"idCentroResponsabilidade"_s, u"nmCentroResponsabilidade"_s, cmb, 0,
            {{u"usuario"_s, Local->idUsuario}});
}

void MontaAtividadesDoCentro(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idCentro) {
    MontaComboSQL(
            q,
            u"SELECT DISTINCT AC.idAtividadeCentro, A.nmAtividade FROM labWorkflowAtividade WA "
            "JOIN labAtividadeCentro AC ON AC.idAtividadeCentro = WA.idAtividadeCentro "
            "JOIN labAtividade A ON A.idAtividade = AC.idAtividade "
            "WHERE AC.idCentroResponsabilidade = :centro ORDER BY A.nmAtividade"_s,
            padrao, u"idAtividadeCentro"_s, u"nmAtividade"_s, cmb, 0, {{u"centro"_s, idCentro}});
}

void MontaStatusOS(db::Query* q, QComboBox* cmb, const QString& padrao) {
    MontaComboSQL(q, u"SELECT idStatusOS, nmStatusOS FROM labStatusOS ORDER BY nmStatusOS"_s,
                  padrao, u"idStatusOS"_s, u"nmStatusOS"_s, cmb);
}

qint64 ChaveCombo(const QComboBox* cmb) {
    return cmb->currentIndex() < 0 ? 0 : cmb->currentData().toLongLong();
}

} // namespace lab

TFiltroOS::TFiltroOS(const Opcoes& opcoes, TfrmSimples* form)
    : QGroupBox(opcoes.titulo, form),
      m_opcoes(opcoes),
      m_grade(new QGridLayout(this)),
      m_qry(DM->ADOConnection1) {
    using C = Campo;
    for (const Posicao& p : m_opcoes.campos) {
        QString rotulo;
        QWidget* controle = nullptr;
        switch (p.campo) {
        case C::CodigoOS:
            controle = iedtSolicitacao =
                    NovoCampo<TIntegerEdt>(this, "iedtSolicitacao", u"Cód. OS"_s);
            rotulo = u"Cód. OS:"_s;
            break;
        case C::Inicio:
            controle = edtInicio = NovoEdit(this, "edtInicio", u"OS Do dia"_s);
            edtInicio->setInputMask(lab::MascaraDia);
            rotulo = u"OS Do dia:"_s;
            break;
        case C::Fim:
            controle = edtFim = NovoEdit(this, "edtFim", u"Ao dia"_s);
            edtFim->setInputMask(lab::MascaraDia);
            rotulo = u"Ao dia:"_s;
            break;
        case C::Loja:
            controle = cmbLoja = NovoCombo(this, "cmbLoja", u"Loja"_s);
            rotulo = u"Loja:"_s;
            break;
        case C::Unidade:
            controle = cmbUnidade = NovoCombo(this, "cmbUnidade", u"Unidade"_s);
            rotulo = u"Unidade:"_s;
            break;
        case C::Solicitante:
            controle = cmbSolicitante = NovoCombo(this, "cmbSolicitante", u"Solicitante"_s);
            rotulo = u"Solicitante:"_s;
            break;
        case C::Centro:
            controle = cmbCentro = NovoCombo(this, "cmbCentro", u"Centro de Responsabilidade"_s);
            rotulo = u"Centro de Responsabilidade:"_s;
            break;
        case C::Atividade:
            controle = cmbAtividade = NovoCombo(this, "cmbAtividade", u"Atividade"_s);
            rotulo = u"Atividade:"_s;
            break;
        case C::Status:
            controle = cmbStatusOs = NovoCombo(this, "cmbStatusOs", u"Status da OS"_s);
            rotulo = u"Status da OS:"_s;
            break;
        case C::NomeCliente:
            controle = edtNomeCliente = NovoEdit(this, "edtNomeCliente", u"Nome do Cliente"_s, 150);
            edtNomeCliente->setClearButtonEnabled(true);
            MaiusculasAoDigitar(edtNomeCliente);
            rotulo = u"Nome do Cliente:"_s;
            break;
        case C::Concluidas:
            ChkExibirConcluidas =
                    NovaCaixa(this, "ChkExibirConcluidas", u"Exibir solicitações concluídas"_s);
            m_grade->addWidget(ChkExibirConcluidas, p.linha, p.coluna, 1, p.colunas);
            continue;
        }
        Celula(m_grade, p.linha, p.coluna, rotulo, controle, p.colunas);
    }

    if (cmbLoja)
        form->Liga(cmbLoja, &QComboBox::currentIndexChanged, [this] {
            MontaUnidades();
            MontaSolicitantes();
        });
    if (cmbUnidade && cmbSolicitante)
        form->Liga(cmbUnidade, &QComboBox::currentIndexChanged, [this] { MontaSolicitantes(); });
    if (cmbCentro && cmbAtividade && m_opcoes.atividadesDoCentro)
        form->Liga(cmbCentro, &QComboBox::currentIndexChanged, [this] { MontaAtividades(); });
}

QString TFiltroOS::Legenda(const QString& texto) const {
    return m_opcoes.legendaFechada ? texto + u" -"_s : texto;
}

void TFiltroOS::MontaUnidades() {
    if (cmbUnidade)
        lab::MontaUnidades(&m_qry, cmbUnidade, Legenda(u"- TODAS AS UNIDADES"_s),
                           lab::ChaveCombo(cmbLoja));
}

void TFiltroOS::MontaSolicitantes() {
    if (cmbSolicitante)
        lab::MontaSolicitantes(&m_qry, cmbSolicitante, Legenda(u"- TODOS OS USUÁRIOS"_s),
                               cmbLoja ? lab::ChaveCombo(cmbLoja) : 0,
                               cmbUnidade ? lab::ChaveCombo(cmbUnidade) : 0,
                               m_opcoes.textoSolicitante);
}

void TFiltroOS::MontaAtividades() {
    if (cmbAtividade && m_opcoes.atividadesDoCentro)
        lab::MontaAtividadesDoCentro(&m_qry, cmbAtividade, Legenda(u"- ATIVIDADES"_s),
                                     cmbCentro ? lab::ChaveCombo(cmbCentro) : 0);
}

void TFiltroOS::MontaCentros() {
    if (cmbCentro)
        lab::MontaCentrosDoUsuario(&m_qry, cmbCentro, Legenda(u"- CENTRO DE RESPONSABILIDADE"_s));
}

void TFiltroOS::Monta() {
    if (cmbLoja) lab::MontaLojasDoUsuario(&m_qry, cmbLoja, Legenda(u"- TODAS AS LOJAS"_s));
    MontaUnidades();
    MontaSolicitantes();
    MontaCentros();
    MontaAtividades();
    if (cmbStatusOs) lab::MontaStatusOS(&m_qry, cmbStatusOs, Legenda(u"- TODOS OS STATUS"_s));
}

bool TFiltroOS::Le(lab::FiltroOS& f) const {
    if (edtInicio && edtFim && !lab::LePeriodo(edtInicio, edtFim, f.inicio, f.fim)) return false;
    const auto chave = [](const QComboBox* cmb) -> qint64 {
        return cmb ? lab::ChaveCombo(cmb) : 0;
    };
    (m_opcoes.lojaDaOS ? f.idLojaOS : f.idLojaVenda) = chave(cmbLoja);
    f.idUnidade = chave(cmbUnidade);
    f.idSolicitante = chave(cmbSolicitante);
    f.idCentro = chave(cmbCentro);
    if (m_opcoes.atividadesDoCentro)
        f.idAtividadeCentro = chave(cmbAtividade);
    else
        f.idAtividade = static_cast<int>(chave(cmbAtividade));
    f.idStatusOS = chave(cmbStatusOs);
    if (iedtSolicitacao) f.cdOS = iedtSolicitacao->Valor();
    if (edtNomeCliente) f.nomeCliente = edtNomeCliente->text();
    if (ChkExibirConcluidas) f.exibirConcluidas = ChkExibirConcluidas->isChecked();
    return true;
}
