#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One assignment page of the user registration (groups, visible shops,
// laboratory centres): every candidate with a tick for the user's own, a
// show-all box, a tick-all box and "Gravar", which rewrites the user's
// assignments of that kind as ticked, in one transaction.
class TAbaAtribuicaoUsuario : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString nomeLista;                 // object names of the controls
        QString nomeExibirTodos;
        QString nomeMarcarTodos;
        QString nomeGravar;
        QStringList colunas;               // titles of the list's two columns
        QString textoExibirTodos;
        QString textoMarcarTodos;
        // The candidates: columns chave, coluna1, coluna2 and flAtribuido (not
        // null when the user :idPessoa has it); all of them when `todos`,
        // otherwise only the user's.
        std::function<QString(bool todos)> consulta;
        // Keys of every assignment of this kind the user :idPessoa has.
        QString consultaAtribuidos;
        QString procedimentoExcluiTodos;   // @idPessoa: removes every assignment of the user
        QString procedimentoInsere;        // @idPessoa and parametroChave: adds one
        QString parametroChave;
        // Runs inside the write's transaction before anything is written; it
        // may refuse (abort) the write.
        std::function<void()> autoriza;
        int tagGravar = 0;                 // operation code the Gravar button needs
    };

    TAbaAtribuicaoUsuario(const Config& config, QWidget* parent = nullptr);

    QTreeWidget* lista;       // item data (Qt::UserRole of column 0) = key
    QCheckBox* chbExibirTodos;
    QCheckBox* chbMarcarTodos;
    QPushButton* btnGravar;
    QLabel* lblObs;

    int idPessoa = 0; // the user shown

    // Fills the list for idPessoa.
    void Monta();
    void chbMarcarTodosClick();
    void btnGravarClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pinta(QTreeWidgetItem* it);
    void grava();
    Config m_config;
};
