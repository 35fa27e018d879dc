object Form1: TForm1
  Caption = 'first ' +
    'second' +
    #51
  object Memo1: TMemo
    Font.Name = 'Con' + 'solas'
  end
end
