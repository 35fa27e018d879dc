object Form1: TForm1
  BorderIcons = [biSystemMenu, biMinimize]
  Font.Style = [fsBold,fsItalic , fsUnderline,fsStrikeOut]
  object Memo1: TMemo
    Font.Style = []
  end
end
