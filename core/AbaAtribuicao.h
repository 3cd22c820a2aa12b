#pragma once
#include "platform/db/Connection.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// An assignment page of a registration: the candidates (groups, shops,
// centres...) with a tick for those the record shown (the owner: a user, a
// parameter set) holds, a show-all box, a tick-all box and "Gravar", which
// rewrites the owner's assignments of that kind as ticked, in one transaction.
// Where other rows point to an assignment (workflow steps to a centre's
// activities), Gravar writes only the differences instead, so the assignments
// that stay keep their keys.
class TAbaAtribuicao : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString nomeLista; // object names of the controls
        QString nomeExibirTodos;
        QString nomeMarcarTodos;
        QString nomeGravar;
        QStringList colunas; // titles of the list's columns
        QString textoExibirTodos;
        QString textoMarcarTodos;
        QString titulo; // caption above the list, none when empty
        // The owner's key as the procedures name it; the queries name it
        // without the "@" (":idPessoa").
        QString parametroDono = QStringLiteral("@idPessoa");
        // The candidates: columns chave, coluna1..colunaN (one per title) and
        // flAtribuido (not null when the owner has it); all of them when
        // `todos`, otherwise only the owner's.
        std::function<QString(bool todos)> consulta;
        // Keys of every assignment of this kind the owner has.
        QString consultaAtribuidos;
        QString procedimentoExcluiTodos; // parametroDono: removes every assignment of the owner
        QString procedimentoInsere;      // parametroDono and parametroChave: adds one
        QString parametroChave;
        // When set, Gravar writes only the differences: this procedure
        // (parametroDono and parametroChave) removes each listed assignment
        // no longer ticked, procedimentoInsere adds each newly ticked one;
        // procedimentoExcluiTodos is not used.
        QString procedimentoExclui;
        // The show box reads "show only the owner's" (ticked at first and
        // again after Gravar) instead of "show all".
        bool exibirSomenteSelecionados = false;
        // What the error says when a procedure answers @Retorno -1: the
        // removal, or the insert of the item captioned so.
        QString falhaExclui; // with procedimentoExclui, "%1" is the item's caption
        std::function<QString(const QString& item)> falhaInsere;
        // Runs inside the write's transaction before anything is written; it
        // may refuse (abort) the write.
        std::function<void()> autoriza;
        int tagGravar = 0; // operation code the Gravar button needs
        // The assignments grant rights (groups, centres, their operations):
        // after Gravar the logged-in user's are read again, so what changed
        // for oneself counts at once.
        bool alteraPermissoes = false;
    };

    TAbaAtribuicao(const Config& config, QWidget* parent = nullptr);

    QTreeWidget* lista; // item data (Qt::UserRole of column 0) = key
    QCheckBox* chbExibirTodos;
    QCheckBox* chbMarcarTodos;
    QPushButton* btnGravar;
    QLabel* lblObs;

    int idDono = 0; // the record shown; none (0) lists nothing

    // Fills the list for idDono.
    void Monta();
    // Whether the list shows every candidate, not only the owner's.
    bool ExibeTodos() const;
    void chbMarcarTodosClick();
    void btnGravarClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString nomeDono() const;
    void pinta(QTreeWidgetItem* it);
    void grava();
    void gravaDiferencas(db::Connection& c, const QList<std::pair<int, QString>>& marcados,
                         const db::ResultSet& atuais);
    Config m_config;
};
