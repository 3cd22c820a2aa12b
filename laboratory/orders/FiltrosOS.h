#pragma once
// The filters the work lists of service orders share: the combos (stores of
// the user, units of a store, requesters, the user's centres, activities of a
// centre, statuses) and the typed request days, and the panel that holds them.
#include "ListaOS.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QGroupBox>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class TIntegerEdt;
class TfrmSimples;

namespace lab {

// The input mask of the request-day edits.
inline const QString MascaraDia = QStringLiteral("99/99/9999;_");

// A day typed in a masked edit: nothing typed is no day (valid); a complete,
// real date is that day; anything else is invalid.
struct DiaDigitado {
    bool valido = true;
    QDate dia;
};
DiaDigitado LeDia(const QString& texto);
// The request period of the two edits: a typed day that is no date is refused
// with its message and focused, and false comes back.
bool LePeriodo(QLineEdit* edtInicio, QLineEdit* edtFim, QDate& inicio, QDate& fim);

// Each combo starts with `padrao` (key 0, no restriction).
void MontaLojasDoUsuario(db::Query* q, QComboBox* cmb, const QString& padrao);
// None but the caption item while no store is chosen.
void MontaUnidades(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idLoja);
// Active users, of the store and unit when chosen, by login.
void MontaSolicitantes(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idLoja,
                       qint64 idUnidade, const QString& campoTexto);
void MontaCentrosDoUsuario(db::Query* q, QComboBox* cmb, const QString& padrao);
// The activities used in workflow steps of the centre, keyed by activity-centre;
// none but the caption item while no centre is chosen.
void MontaAtividadesDoCentro(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idCentro);
void MontaStatusOS(db::Query* q, QComboBox* cmb, const QString& padrao);
// The key of the chosen item (0 for the caption item or none).
qint64 ChaveCombo(const QComboBox* cmb);

} // namespace lab

// The filter panel of the service-order work lists: the controls a screen
// asks for, where it asks for them, their cascade (store -> units ->
// requesters, centre -> activities) and their reading into the list's filter.
// A screen adds its own controls to `Grade()` after building the panel, so
// they follow the panel's in the tab order.
class TFiltroOS : public QGroupBox {
    Q_OBJECT
public:
    enum class Campo {
        CodigoOS,
        Inicio,
        Fim,
        Loja,
        Unidade,
        Solicitante,
        Centro,
        Atividade,
        Status,
        NomeCliente,
        Concluidas
    };
    // Where a control goes: a captioned control takes a cell (`linha`
    // counts cells, as Celula does); the check box sits on grid row `linha`.
    struct Posicao {
        Campo campo;
        int linha = 0, coluna = 0, colunas = 1;
    };
    struct Opcoes {
        QString titulo;
        // The controls shown, in the order they are created (the tab order).
        QList<Posicao> campos;
        // The first item of each combo: "- TODAS AS LOJAS -" when true,
        // "- TODAS AS LOJAS" when not.
        bool legendaFechada = true;
        // The requester's shown text: "nmUsuario" or "NomeEUsuario".
        QString textoSolicitante = QStringLiteral("nmUsuario");
        // The activities follow the centre and filter the step's
        // activity-centre; when false the screen fills them and they filter
        // the step's activity.
        bool atividadesDoCentro = true;
        // The store filters the order's own store rather than its sale's.
        bool lojaDaOS = false;
    };

    // Its handlers run through the form's, so what they throw reaches the
    // user as every handler's does.
    TFiltroOS(const Opcoes& opcoes, TfrmSimples* form);

    // Each nullptr when the screen does not show it.
    TIntegerEdt* iedtSolicitacao = nullptr;
    QLineEdit* edtInicio = nullptr;
    QLineEdit* edtFim = nullptr;
    QComboBox* cmbLoja = nullptr;
    QComboBox* cmbUnidade = nullptr;
    QComboBox* cmbSolicitante = nullptr;
    QComboBox* cmbCentro = nullptr;
    QComboBox* cmbAtividade = nullptr;
    QComboBox* cmbStatusOs = nullptr;
    QLineEdit* edtNomeCliente = nullptr;
    QCheckBox* ChkExibirConcluidas = nullptr;

    QGridLayout* Grade() const { return m_grade; }
    // Fills every combo shown, each on its caption item.
    void Monta();
    // The centres of the user again (their rights changed).
    void MontaCentros();
    // The shown controls into `f`; false (the bad day refused and focused)
    // when a typed request day is no date.
    bool Le(lab::FiltroOS& f) const;

private:
    QString Legenda(const QString& texto) const;
    void MontaUnidades();
    void MontaSolicitantes();
    void MontaAtividades();
    Opcoes m_opcoes;
    QGridLayout* m_grade;
    mutable db::Query m_qry;
};
