object Form1: TForm1
  Caption = 'crlf
  Position = poScreenCenter
end
