<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CommonFunc</name>
    <message>
        <source>路径为空无法创建！</source>
        <translation>The path is empty and cannot be created!</translation>
    </message>
    <message>
        <source>路径：</source>
        <translation>Path: </translation>
    </message>
    <message>
        <source> 无法创建！</source>
        <translation> cannot be created!</translation>
    </message>
</context>
<context>
    <name>DataBase</name>
    <message>
        <source>下载完成</source>
        <translation>Download complete</translation>
    </message>
    <message>
        <source>上传完成</source>
        <translation>Upload complete</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>标题栏</source>
        <translation>Title bar</translation>
    </message>
    <message>
        <source>搜索线下订单</source>
        <translation>Search offline orders</translation>
    </message>
    <message>
        <source>关于客户端</source>
        <translation>About the client</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>FileDownloadTable</name>
    <message>
        <source>加入到表中，%1</source>
        <translation>Added to the list, %1</translation>
    </message>
</context>
<context>
    <name>Form</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>FormLoginByOtherMsg</name>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FormMySettings</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>插件列表</source>
        <translation>Plug-ins</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>自动清理天数：</source>
        <translation>Clean up automatically after (days):</translation>
    </message>
    <message>
        <source>插件：</source>
        <translation>Plug-in:</translation>
    </message>
    <message>
        <source>已安装</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>未安装</source>
        <translation>Not installed</translation>
    </message>
</context>
<context>
    <name>FormPluginManage</name>
    <message>
        <source>已安装的3ds Max版本：</source>
        <translation>Installed 3ds Max versions:</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>LoginDlg</name>
    <message>
        <source>Korvane</source>
        <translation>Korvane</translation>
    </message>
    <message>
        <source>错误次数太多，请输入验证码！</source>
        <translation>Too many failed attempts, please enter the verification code!</translation>
    </message>
    <message>
        <source>验证码图片</source>
        <translation>Verification code picture</translation>
    </message>
    <message>
        <source>验证码：</source>
        <translation>Verification code:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>记住密码</source>
        <translation>Remember me</translation>
    </message>
    <message>
        <source>自动登录</source>
        <translation>Auto login</translation>
    </message>
    <message>
        <source>        忘记密码</source>
        <translation>Forgot?</translation>
    </message>
    <message>
        <source>错误信息</source>
        <translation>Error message</translation>
    </message>
    <message>
        <source>登 录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>注册账号</source>
        <translation>Sign up</translation>
    </message>
    <message>
        <source>插件列表</source>
        <translation>Plug-ins</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Korvane•Lumeno渲版</source>
        <translation>Korvane • Lumeno Render edition</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>还原(&amp;R)</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>退出(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>切换用户(&amp;C)</source>
        <translation>&amp;Change user</translation>
    </message>
    <message>
        <source>重新登录(&amp;L)</source>
        <translation>&amp;Log in again</translation>
    </message>
    <message>
        <source>域名解析错误，请检查网络是否正常。</source>
        <translation>The server name could not be resolved. Please check your network connection.</translation>
    </message>
    <message>
        <source>网络连接成功</source>
        <translation>Connected to the network</translation>
    </message>
    <message>
        <source>网络失去连接，目前处于离线状态</source>
        <translation>The network connection was lost; you are offline now</translation>
    </message>
    <message>
        <source>网络连接异常</source>
        <translation>Network connection problem</translation>
    </message>
    <message>
        <source>网络检测中，请稍后登录</source>
        <translation>Checking the network, please log in a little later</translation>
    </message>
    <message>
        <source>连接失败，错误码:[%1]</source>
        <translation>Connection failed, error code: [%1]</translation>
    </message>
    <message>
        <source>服务器断开连接</source>
        <translation>The server closed the connection</translation>
    </message>
    <message>
        <source>登录成功</source>
        <translation>Logged in</translation>
    </message>
    <message>
        <source>%1（离线）</source>
        <translation>%1 (offline)</translation>
    </message>
    <message>
        <source>%1（正在登录）</source>
        <translation>%1 (logging in)</translation>
    </message>
    <message>
        <source>Velocast已经打开</source>
        <translation>Velocast is already running</translation>
    </message>
    <message>
        <source>执行qzv，结果：%1</source>
        <translation>Started qzv, result: %1</translation>
    </message>
    <message>
        <source>未安装</source>
        <translation>Not installed</translation>
    </message>
    <message>
        <source>已启动</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>启动失败</source>
        <translation>Failed to start</translation>
    </message>
    <message>
        <source>您有任务和结果文件尚未传输，确认要退出Korvane？</source>
        <translation>Some jobs and result files have not been transferred yet. Quit Korvane anyway?</translation>
    </message>
    <message>
        <source>任务结果文件尚未下载完成，确认要退出Korvane？</source>
        <translation>Result files are still downloading. Quit Korvane anyway?</translation>
    </message>
    <message>
        <source>任务尚未上传完成，现在退出会造成上传中断，（上传完成后开始渲染）确认要退出Korvane？</source>
        <translation>Jobs are still uploading; quitting now interrupts the upload (rendering starts once the upload is complete). Quit Korvane anyway?</translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%1%2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Korvane</source>
        <translation>Korvane</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>用户：%1</source>
        <translation>User: %1</translation>
    </message>
    <message>
        <source>在线</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>离线</source>
        <translation>Offline</translation>
    </message>
</context>
<context>
    <name>MyLineEdit</name>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
</context>
<context>
    <name>MyTcp</name>
    <message>
        <source>current socketDescriptor is %1</source>
        <translation>current socketDescriptor is %1</translation>
    </message>
</context>
<context>
    <name>RecvProcess_FileDownload</name>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>已经被清理，下载失败！</source>
        <translation>has been cleaned up on the farm; the download failed!</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>下载完毕，修改文件名%1 为 %2 %3</source>
        <translation>Download finished, renaming %1 to %2 %3</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>succeeded</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
</context>
<context>
    <name>SetParamDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;窗口关闭操作：&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;When the window is closed:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>退出应用</source>
        <translation>Quit the application</translation>
    </message>
    <message>
        <source>隐藏到托盘</source>
        <translation>Hide in the tray</translation>
    </message>
</context>
<context>
    <name>TransCompleteTable</name>
    <message>
        <source>上传完成</source>
        <translation>Upload complete</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download complete</translation>
    </message>
</context>
<context>
    <name>TransferStatus</name>
    <message>
        <source>等待上传</source>
        <translation>Waiting to upload</translation>
    </message>
    <message>
        <source>正在上传</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>等待校验</source>
        <translation>Waiting for the check</translation>
    </message>
    <message>
        <source>上传完成</source>
        <translation>Upload complete</translation>
    </message>
    <message>
        <source>暂停上传</source>
        <translation>Upload paused</translation>
    </message>
    <message>
        <source>同步到渲染成功</source>
        <translation>Handed to rendering</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>等待下载</source>
        <translation>Waiting to download</translation>
    </message>
    <message>
        <source>正在下载</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>下载暂停</source>
        <translation>Download paused</translation>
    </message>
    <message>
        <source>下载异常</source>
        <translation>Download error</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download complete</translation>
    </message>
</context>
<context>
    <name>VersionValidator</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>客户端更新失败！</source>
        <translation>The client update failed! </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
</TS>