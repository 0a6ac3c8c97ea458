#pragma once
// The interface is Simplified Chinese whatever the system's language: Qt's own texts (file dialogs,
// message-box buttons, context menus of text fields) come from Qt's Simplified-Chinese translations.

class QTranslator;

// Installs Qt's Simplified-Chinese translations on the application; the translator is owned by the
// application. Null when they are not installed on this system (Qt's English texts stay).
QTranslator* installQtChineseTranslations();
